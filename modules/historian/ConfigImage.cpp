/*
 * Serialises the archive settings into one byte block: an 8-byte header, the event archives, then
 * the period archives, each followed by its signals. The text tables are loaded first because the
 * signal entries carry their texts. Writer and the direct resize append to the same vector, so the
 * order of the calls is the format.
 */
#include "modules/historian/ConfigImage.h"

#include "modules/historian/SignalTexts.h"

#include <cstring>

namespace tessaly {

namespace {

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}
    // The argument's type sets the field's width, so the casts and braces at the calls are part of
    // the format.
    template <class T> void put(T value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_out.insert(m_out.end(), bytes, bytes + sizeof value);
    }

private:
    std::vector<uint8_t>& m_out;
};

// Discrete texts for discrete archives, analog texts for analog event and period archives, counter texts else.
const SignalTexts& textsOf(const SignalTexts (&texts)[3], uint8_t typeArc)
{
    switch (typeArc) {
    case 3:
        return texts[0];
    case 1:
    case 4:
        return texts[1];
    default:
        return texts[2];
    }
}

void putSignals(std::vector<uint8_t>& image, const SignalTexts& texts, const Archive& archive)
{
    Writer w(image);
    w.put(static_cast<uint32_t>(archive.signals.size()));
    for (uint32_t number : archive.signals) {
        uint32_t length = texts.find(number, nullptr);
        w.put(number);
        w.put(length);
        // The destination pointer is taken after the resize, which may move the storage. A number
        // without a text has length 0 and adds no bytes.
        size_t at = image.size();
        image.resize(at + length);
        texts.find(number, image.data() + at);
    }
}

} // namespace

std::vector<uint8_t> buildConfigImage(const char* systemDir, uint16_t setting18, const std::vector<Archive>& events,
                                      const std::vector<Archive>& periods)
{
    SignalTexts texts[3];
    if (systemDir) {
        // The digit in the file name follows the order textsOf expects: 0 discrete, 1 analog, 2
        // counter. A failed load leaves an empty table, so its result is not needed.
        for (int kind = 0; kind < 3; ++kind)
            texts[kind].load(std::string(systemDir) + "DirArchive/00000201000" + std::to_string(kind) + ".arx");
    }
    std::vector<uint8_t> image;
    Writer w(image);
    w.put(uint32_t{0}); // the total, filled in at the end
    w.put(uint8_t{2});
    w.put(uint8_t{4});
    w.put(setting18);
    for (const Archive& a : events) {
        w.put(a.typeArc);
        w.put(uint32_t{a.id});
        w.put(uint32_t{a.daysStoring});
        putSignals(image, textsOf(texts, a.typeArc), a);
    }
    for (const Archive& a : periods) {
        w.put(a.typeArc);
        w.put(uint32_t{a.id});
        w.put(a.periodType);
        w.put(uint32_t{a.periodValue});
        w.put(uint32_t{a.daysStoring});
        putSignals(image, textsOf(texts, a.typeArc), a);
    }
    auto total = static_cast<uint32_t>(image.size());
    std::memcpy(image.data(), &total, sizeof total);
    return image;
}

} // namespace tessaly
