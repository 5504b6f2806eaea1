// Reading scenario files: what each statement becomes, and the messages that point a test writer at the mistake.
#include "platform/kelmar/Scenario.h"

#include <gtest/gtest.h>

using kelmar::parseScenarioText;
using kelmar::Record;
using kelmar::Step;

namespace {

// Every test reads through this helper, so messages start with "t.ksc:" and relative paths are
// taken from "/base". An empty result means the text was refused and `error` says why.
std::optional<kelmar::Scenario> parse(const std::string& text, std::string& error)
{
    return parseScenarioText(text, "t.ksc", "/base", error);
}

TEST(Scenario, ReadsSetupBagsAndSteps)
{
    std::string error;
    // The order matters: statements up to the bag's "end" fill the options and bags, and from
    // "start" on each statement becomes one step. The checks below find steps by position, so a
    // statement inserted here shifts their indices.
    auto s = parse("# comment\n"
                   "module ../lib/probe.so\n"
                   "interface 0x00020025\n"
                   "signals 102000 2000 100   # counts\n"
                   "setting 18 2\n"
                   "calendar 2021-03-04 05:06:07.089\n"
                   "axis 0xFFFFF000\n"
                   "system-dir sys\n"
                   "env SEAM \"a b\"\n"
                   "env-path ROOT root\n"
                   "writes changes\n"
                   "bag 10 \"u16 key, char[32] text\"\n"
                   "  1, \"1\"\n"
                   "  2, \"a, \\\"b\\\"\"   # quotes and commas inside a text\n"
                   "end\n"
                   "start\n"
                   "write D 5 0x4001 time 1262304100.25 quality 3\n"
                   "write A 3 12.5 flags 0x4010\n"
                   "burst\n"
                   "  write C 2 7\n"
                   "end\n"
                   "post 4122 u32 7 u16 3\n"
                   "expect trace F contains \"mismatch\" 0x8522 at 995\n"
                   "expect count 2 print \"x\\n\"\n"
                   "expect no write D 100001 0x4001\n"
                   "check task waiting\n",
                   error);
    ASSERT_TRUE(s) << error;
    // The module path stays as written, with its base kept beside it, whereas "system-dir" and
    // "env-path" come out already joined to the base.
    EXPECT_EQ(s->module, "../lib/probe.so");
    EXPECT_EQ(s->moduleBase, "/base");
    EXPECT_EQ(s->options.interfaceVersion, 0x00020025u);
    // The three numbers of "signals" are told apart by position: the first is the discrete count,
    // the last the counter count.
    EXPECT_EQ(s->options.discretCount, 102000u);
    EXPECT_EQ(s->options.counterCount, 100u);
    EXPECT_EQ(s->options.settings.at(18), 2);
    // 2021-03-04 05:06:07 UTC is 1614834367 Unix seconds; runtime seconds count from 1980.
    EXPECT_EQ(s->options.calendarStartUs, (1614834367ull - 315532800ull) * 1000000 + 89000);
    EXPECT_EQ(s->options.axisStart, 0xFFFFF000u);
    EXPECT_EQ(s->options.systemDir, "/base/sys");
    EXPECT_EQ(s->options.environment.at("SEAM"), "a b");
    EXPECT_EQ(s->options.environment.at("ROOT"), "/base/root");
    EXPECT_EQ(s->options.writes, kelmar::Options::Writes::Changes);
    ASSERT_EQ(s->bags.size(), 1u);
    // Fields are packed without padding: 2 bytes of u16 and 32 of char make 34, so two records
    // take 68.
    EXPECT_EQ(s->bags[0].recordSize, 34u);
    ASSERT_EQ(s->bags[0].bytes.size(), 68u);
    // The second record starts at 34 and its key takes 2 bytes, which puts its text at 36. Reading
    // it as a C string also needs a zero after the text inside the field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s->bags[0].bytes[36])), "a, \"b\"");

    // The burst counts as one step together with its inner write and its "end". The assertion
    // guards the indices up to 8 used below.
    ASSERT_EQ(s->steps.size(), 9u);
    const Step& write = s->steps[1];
    EXPECT_EQ(write.writes[0].word, 0x4001u);
    // The fraction of the time becomes microseconds: .25 gives 250000. Unary plus hands the macro
    // a value instead of a reference to the member.
    EXPECT_EQ(+write.writes[0].time.s, 1262304100u);
    EXPECT_EQ(+write.writes[0].time.us, 250000u);
    EXPECT_EQ(write.writes[0].quality, 3u);
    // For an analog write the number is the value and the status word comes from "flags"; for the
    // discrete write above, the number is the word itself.
    EXPECT_EQ(s->steps[2].writes[0].word, 0x4010u);
    EXPECT_DOUBLE_EQ(s->steps[2].writes[0].value, 12.5);
    EXPECT_EQ(s->steps[3].kind, Step::Kind::Burst);
    EXPECT_EQ(s->steps[3].writes[0].word, 0x4000u); // a counter's status defaults to "defined"
    // Values are laid end to end, low byte first: four bytes for the u32 7, then two for the u16
    // 3.
    EXPECT_EQ(s->steps[4].body, (std::vector<uint8_t>{7, 0, 0, 0, 3, 0}));
    const auto& m = s->steps[5].matcher;
    EXPECT_EQ(m.kind, Record::Kind::Trace);
    EXPECT_EQ(m.level, 'F');
    EXPECT_TRUE(m.contains);
    EXPECT_EQ(m.a, 0x8522u);
    EXPECT_EQ(m.time, 995u);
    EXPECT_EQ(s->steps[6].mode, Step::Mode::Count);
    EXPECT_EQ(s->steps[6].count, 2u);
    EXPECT_EQ(s->steps[7].mode, Step::Mode::None);
    EXPECT_EQ(s->steps[8].state, "waiting");
}

TEST(Scenario, ErrorsNameTheFileTheLineAndTheMistake)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Lines count from 1. A bad value is reported at its own line, but a bag without "end" at the
    // line that opened it, and a repeated bag names both places. 0x10000 is 65536, one past the
    // largest word.
    const Case cases[] = {
        {"module m\nfly 3\n", "t.ksc:2: unknown statement \"fly\""},
        {"start\nsignals 1 2 3\n", "t.ksc:2: \"signals 1 2 3\" belongs before the first step"},
        {"signals 1 2\n", "t.ksc:1: \"signals\" takes 3 values"},
        {"bag 2 \"u16 a\"\n1\nx\nend\n", "t.ksc:3: field \"a\": \"x\" is not an integer"},
        {"bag 2 \"u16 a\"\n1\n", "t.ksc:1: the BAG has no \"end\""},
        {"bag 2 \"u16 a\"\nend\nbag 2 \"u8 b\"\nend\n", "t.ksc:3: BAG 2 is given twice (first at t.ksc:1)"},
        {"write D 5 0x10000\n", "t.ksc:1: a discrete word must be a number up to 65535"},
        {"write X 5 1\n", "t.ksc:1: a signal is D, A or C"},
        {"write D 5 1 flags 3\n", "t.ksc:1: unknown option \"flags\" for a D write"},
        {"burst\nwrite D 1 1\nat 5\nend\n", "t.ksc:3: a burst holds only writes"},
        {"expect print x\n", "t.ksc:1: a quoted text (or contains \"part\") is needed"},
        {"expect trace \"a\" 1 2\n", "t.ksc:1: unexpected \"2\""},
        {"expect teleport\n", "t.ksc:1: unknown record \"teleport\""},
        {"expect print \"a\\q\"\n", "t.ksc:1: unknown escape \\q"},
        {"expect print \"open\n", "t.ksc:1: a text is not closed"},
        {"calendar 1979-12-31 23:59:59\n", "t.ksc:1: the calendar starts in 1980"},
        {"end\n", "t.ksc:1: \"end\" without a bag or burst"},
        {"include nowhere.ksc\n", "t.ksc:1: cannot read /base/nowhere.ksc"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case keeps an earlier message from satisfying a later check.
        std::string error;
        EXPECT_FALSE(parse(c.text, error)) << c.text;
        // The expected message is searched for as a part, so the full error may say more around
        // it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n" << error;
    }
}

TEST(Scenario, MatchersCompareOnlyWhatTheyName)
{
    Record trace;
    trace.kind = Record::Kind::Trace;
    trace.level = 'F';
    trace.text = "Library Version mismatch LibID=";
    trace.a = 0x8522;
    trace.time = 995;

    std::string error;
    auto s = parse("expect trace F \"Library Version mismatch LibID=\" 0x8522\n"
                   "expect trace contains \"mismatch\"\n"
                   "expect trace W contains \"mismatch\"\n"
                   "expect trace contains \"mismatch\" 0x8523\n"
                   "expect trace \"Library Version mismatch\"\n"
                   "expect trace contains \"mismatch\" at 994\n",
                   error);
    ASSERT_TRUE(s) << error;
    // One entry per line above, in the same order. The first two name nothing that differs from
    // the record; the others fail on the level W, the number 0x8523, a text that is only a prefix
    // and lacks "contains", and the time 994.
    const bool expected[] = {true, true, false, false, false, false};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(s->steps[i].matcher.matches(trace), expected[i]) << s->steps[i].where.text;

    Record write;
    write.kind = Record::Kind::Write;
    write.signal = kelmar::SignalKind::Discret;
    write.number = 100001;
    write.hasNumber = true;
    write.word = 0x4001;
    // Any writer but "scenario" will do here. The last check changes this field alone, so the same
    // matcher must turn from accepting the record to refusing it.
    write.writer = "NORIK";
    auto w = parse("expect write D 100001\nexpect write D 100001 0x4000\nexpect write A 100001\n", error);
    ASSERT_TRUE(w) << error;
    // The first line names no word, so 0x4001 passes; the second differs in the word and the third
    // in the signal kind.
    EXPECT_TRUE(w->steps[0].matcher.matches(write));
    EXPECT_FALSE(w->steps[1].matcher.matches(write));
    EXPECT_FALSE(w->steps[2].matcher.matches(write));
    // The scenario's own writes are in the journal, but an expect looks for the module's.
    write.writer = "scenario";
    EXPECT_FALSE(w->steps[0].matcher.matches(write));
}

} // namespace
