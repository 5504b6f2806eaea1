// A task module built like the real ones on the shared framework, for the runtime's and the framework's tests. Its
// two algorithms trace every call they get; BAGs of its task tell it what to do:
//   BAG 1 "u16 algorithm, u16 code, u32 value"   subscriptions, made in order by algorithm 0 or 1
//   BAG 2 "u32 number, u16 word"                 discretes algorithm 0 writes at every processing
//   BAG 3 "u16 key, u32 value"                   1: start delay in ms; 2: ObjFatalError(value, 7) during init;
//                                                3: a discrete to write once in init (value = number, word 0x4001)
// It also traces the environment variable PROBE_GREETING when it is set.
#include "modules/common/DAppAlg.h"
#include "modules/common/DAppComp.h"
#include "modules/common/LibInfo.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct StaticProbe {
    StaticProbe() { TracePrintf("probe: static constructor\n"); }
} staticProbe;

// A table read from a BAG, freed however the reader leaves (ObjFatalError unwinds).
struct BagTable {
    TTable table{};
    BagTable(uint32_t bag, uint32_t size) { TableFromBag(&table, bag, size, size); }
    ~BagTable() { TableFree(&table); }
    const uint8_t* row(uint32_t i) const { return static_cast<const uint8_t*>(TableItemAdr(&table, i)); }
};

class ProbeAlg : public DAppAlg {
public:
    ProbeAlg(DAppComp* owner, unsigned index) : DAppAlg(owner), m_index(index) {}

    std::vector<std::pair<uint32_t, uint16_t>> writes;

    void process() override
    {
        TracePrintf("alg%u process %u\n", m_index, TimeAxis());
        for (const auto& [number, word] : writes)
            DiscretWrite(number, word);
    }

    void onEvent(uint32_t code, uint32_t period) override { TracePrintf("alg%u event %u %u\n", m_index, code, period); }

    void onDiscret(uint32_t number, uint16_t word, uint32_t seconds, uint32_t ms) override
    {
        TracePrintf("alg%u D%u %04X %u.%03u\n", m_index, number, word, seconds, ms);
    }

    void onAnalog(uint32_t number) override
    {
        ANALOG a = AnalogRead(number);
        TracePrintf("alg%u A%u %g %04X\n", m_index, number, static_cast<double>(a.value), a.flags);
    }

    void onCounter(uint32_t number) override
    {
        COUNTER c = CounterRead(number);
        TracePrintf("alg%u C%u %u\n", m_index, number, c.value);
    }

private:
    unsigned m_index;
};

class ProbeComp : public DAppComp {
public:
    void init() override
    {
        ProbeAlg* algorithms[2] = {new ProbeAlg(this, 0), new ProbeAlg(this, 1)};
        BagTable settings(3, 6);
        for (uint32_t i = 0; i < settings.table.count; ++i) {
            uint16_t key;
            uint32_t value;
            std::memcpy(&key, settings.row(i), 2);
            std::memcpy(&value, settings.row(i) + 2, 4);
            if (key == 1)
                setStartDelay(value);
            if (key == 2)
                ObjFatalError(value, 7);
            if (key == 3)
                DiscretWrite(value, 0x4001);
        }
        BagTable subscriptions(1, 8);
        for (uint32_t i = 0; i < subscriptions.table.count; ++i) {
            uint16_t alg, code;
            uint32_t value;
            std::memcpy(&alg, subscriptions.row(i), 2);
            std::memcpy(&code, subscriptions.row(i) + 2, 2);
            std::memcpy(&value, subscriptions.row(i) + 4, 4);
            algorithms[alg & 1]->subscribe(code, value);
        }
        BagTable writes(2, 6);
        for (uint32_t i = 0; i < writes.table.count; ++i) {
            uint32_t number;
            uint16_t word;
            std::memcpy(&number, writes.row(i), 4);
            std::memcpy(&word, writes.row(i) + 4, 2);
            algorithms[0]->writes.emplace_back(number, word);
        }
        if (const char* greeting = std::getenv("PROBE_GREETING"))
            TracePrintf("probe: %s\n", greeting);
        TracePrintf("probe: init done\n");
    }

protected:
    void dumpDatas(const TTime& now) override { TracePrintf("tact end %u %u.%03u\n", TimeAxis(), now.s, now.ms); }
};

void probeTaskMain()
{
    static ProbeComp* component = new ProbeComp;
    component->init();
    ObjStartComplete();
    component->run();
}

} // namespace

QOR_TASK_FORM(1024, 16, 1, 0x67, 0, &probeTaskMain);
