// Every attribute, child and item view each binding's .def declares, through the accessors made from it: a value
// set is written under the attribute's own name as its text, survives a save and a reload, and reads back the same;
// a read-only attribute reads what the document holds; a child getter appends the declared element once.
#include "xml/DevicesXml.h"
#include "xml/DictsXml.h"
#include "xml/ErrorCodesXml.h"
#include "xml/ModelXml.h"
#include "xml/OutXml.h"
#include "xml/PanelParamsXml.h"
#include "xml/ServerConfigXml.h"
#include "xml/SystemXml.h"
#include "xml/TaskModuleXml.h"
#include "xml/TasksXml.h"
#include "xml/UserXml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The accessor shapes, as types, so that each picks its values at compile time.
namespace shapes {
// These types hold nothing. Passing one as an argument selects the matching samples() overload,
// and with it the type of the values.
struct Text {};
struct Boolean {};
struct UInt8 {};
struct UInt16 {};
struct UInt32 {};
struct Int16 {};
struct Int32 {};
// Derived from Int32 so that a call to samples() converts to the base and takes its values. The
// .def lists can use the separate name without needing another overload.
struct Int32NoDefault : Int32 {};
struct UInt32NoDefault : UInt32 {};
struct UInt8Checked : UInt8 {};
} // namespace shapes

// Values of each shape with the text they are written as: the extremes of the declared width.
template <class T> std::vector<std::pair<T, std::string>> extremes()
{
    // The limits catch an accessor that is narrower than declared or has the wrong sign. For 16
    // bits signed they are -32768 and 32767, for 8 bits unsigned 0 and 255.
    const T low = std::numeric_limits<T>::min();
    const T high = std::numeric_limits<T>::max();
    // std::to_string has no overload for the 8-bit type, so the value is promoted to an integer
    // and 255 is written as three digits, not as a character.
    return {{low, std::to_string(low)}, {high, std::to_string(high)}};
}
std::vector<std::pair<std::string, std::string>> samples(shapes::Text)
{
    // The second text contains the characters that XML must escape, together with Cyrillic
    // letters. A save that failed to escape or encode them would change the value or make the
    // reload fail.
    return {{"", ""}, {"текст <&\"'> 1", "текст <&\"'> 1"}};
}
std::vector<std::pair<bool, std::string>> samples(shapes::Boolean)
{
    // Booleans are written as words, so 1 or 0 in the attribute would fail the comparison.
    return {{true, "true"}, {false, "false"}};
}
auto samples(shapes::UInt8)
{
    return extremes<std::uint8_t>();
}
auto samples(shapes::UInt16)
{
    return extremes<std::uint16_t>();
}
auto samples(shapes::UInt32)
{
    return extremes<std::uint32_t>();
}
auto samples(shapes::Int16)
{
    return extremes<std::int16_t>();
}
auto samples(shapes::Int32)
{
    return extremes<std::int32_t>();
}

// What one binding's check went through, so that a list that declares nothing cannot pass unnoticed.
struct Seen {
    // The forms below increase these counts as they run, and the test at the end demands that they
    // are not zero.
    int elements = 0;
    int attributes = 0;
    int children = 0;
};

// The element bound as Node, alone as the root of a new document.
template <class Node> std::shared_ptr<Node> fresh()
{
    return newXMLBinding<Node>();
}

// An element named "root" to stand in for the owner of an item view.
struct ViewOwner : TXMLNode {
    // newXMLBinding takes a binding type, so the owner has to be one. The inherited constructors
    // and Tag are all it needs.
    static constexpr const char* Tag = "root";
    using TXMLNode::TXMLNode;
};
template <class View> std::shared_ptr<View> freshView()
{
    auto owner = newXMLBinding<ViewOwner>();
    // A view has no element of its own: it is built on the owner's document and DOM node. The
    // owner binding itself is dropped on return.
    return std::make_shared<View>(owner->ownerDocument(), owner->domNode());
}

// Sets each value through the setter and checks the attribute's text, the getter, and the getter of the same
// element in the document saved and parsed again.
template <class Node, class Shape, class Set, class Get>
void writeAndRead(Shape shape, std::shared_ptr<Node>& node, const char* name, Set set, Get get)
{
    // All values go through the same node, so each one also has to replace the text left by the
    // one before it.
    for (const auto& [value, text] : samples(shape)) {
        SCOPED_TRACE(text);
        set(*node, value);
        // The raw attribute is checked apart from the getter. If setter and getter both used the
        // same wrong name, they would agree with each other and only this line would notice.
        EXPECT_EQ(node->attribute(name), text);
        EXPECT_EQ(get(*node), value);
        // Binds the root of the parsed document, which works because the node under test is the
        // root of its own document. The word template is needed since the type of the expression
        // depends on Node.
        auto reloaded = TXMLDocument::loadFromString(node->ownerDocument()->saveToString())->template bindRoot<Node>();
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(get(*reloaded), value);
    }
}

// Puts each value's text into the document and checks the getter.
template <class Node, class Shape, class Get> void read(Shape shape, Node& node, const char* name, Get get)
{
    for (const auto& [value, text] : samples(shape)) {
        SCOPED_TRACE(text);
        // There is no setter to go through, so the text is placed in the attribute directly. The
        // same samples are used as for writable attributes, here in the direction from text to
        // value.
        node.setAttribute(name, text);
        EXPECT_EQ(get(node), value);
    }
}

// The forms of a binding's .def, as checks of what each makes.
#define BINDING_ELEMENT(name, tag)                                                                                     \
    {                                                                                                                  \
        SCOPED_TRACE(#name);                                                                                           \
        auto node = fresh<TXML##name>();                                                                               \
        EXPECT_EQ(node->nodeName(), tag);                                                                              \
        ++seen.elements;
// Expands BINDING_ELEMENT first, so a list is counted as an element and also leaves its block
// open. The expected item tag is taken from the item's own type, not written a second time.
#define BINDING_LIST(name, tag, item)                                                                                  \
    BINDING_ELEMENT(name, tag)                                                                                         \
    EXPECT_EQ(node->itemTag(), std::string(TXML##item::Tag));
// Like BINDING_ELEMENT, but without a check of the node's name: the node is the owner's, and its
// name says nothing about the view.
#define BINDING_ITEMS_VIEW(name, item)                                                                                 \
    {                                                                                                                  \
        SCOPED_TRACE(#name);                                                                                           \
        auto node = freshView<TXML##name>();                                                                           \
        EXPECT_EQ(node->itemTag(), std::string(TXML##item::Tag));                                                      \
        ++seen.elements;
// Closes the block opened by the three forms above. An element without it would leave the braces
// of the whole lambda unbalanced.
#define BINDING_END(name) }
// Settled at compile time, so an alias adds nothing to the counts.
#define BINDING_ALIAS(name, sameAs) static_assert(std::is_same_v<IXML##name, TXML##sameAs>);
// One name serves three purposes: it is joined to set_ and get_ to form the accessors and turned
// into text as the attribute's name. The lambdas take auto because the node and value types change
// with each use.
#define BINDING_ATTRIBUTE(shape, name)                                                                                 \
    {                                                                                                                  \
        SCOPED_TRACE(#name);                                                                                           \
        ++seen.attributes;                                                                                             \
        writeAndRead(                                                                                                  \
            shapes::shape{}, node, #name, [](auto& n, auto v) { n.set_##name(v); },                                    \
            [](auto& n) { return n.get_##name(); });                                                                   \
    }
// Makes no use of a set_ accessor, so it also compiles for bindings that declare none.
#define BINDING_READ_ATTRIBUTE(shape, name)                                                                            \
    {                                                                                                                  \
        SCOPED_TRACE(#name);                                                                                           \
        ++seen.attributes;                                                                                             \
        read(shapes::shape{}, *node, #name, [](auto& n) { return n.get_##name(); });                                   \
    }
// The default has to be checked first, while the attribute is still absent. The read check that
// follows writes the attribute, and after that the default can no longer be seen. The counting is
// left to that second form.
#define BINDING_READ_ATTRIBUTE_OR(shape, name, defaultValue)                                                           \
    {                                                                                                                  \
        SCOPED_TRACE(#name);                                                                                           \
        EXPECT_FALSE(node->hasAttribute(#name));                                                                       \
        EXPECT_EQ(node->get_##name(), defaultValue);                                                                   \
    }                                                                                                                  \
    BINDING_READ_ATTRIBUTE(shape, name)
// The element must be missing before the first get and present after it. The second get is
// compared by DOM node, which shows that the existing child was found and no other was appended.
// For the first check to hold, two children of one binding cannot share an element tag.
#define BINDING_CHILD(name, element)                                                                                   \
    {                                                                                                                  \
        SCOPED_TRACE(#name);                                                                                           \
        ++seen.children;                                                                                               \
        EXPECT_FALSE(node->hasChildElement(TXML##element::Tag));                                                       \
        auto child = node->get_##name();                                                                               \
        EXPECT_EQ(child->nodeName(), TXML##element::Tag);                                                              \
        EXPECT_EQ(node->get_##name()->domNode(), child->domNode());                                                    \
    }
// Such a view lists items placed directly under the element, so it must sit on the same DOM node.
// Here the getter's results are compared themselves, so a second call has to hand out the same
// view again.
#define BINDING_OWN_ITEMS(name, view)                                                                                  \
    {                                                                                                                  \
        SCOPED_TRACE(#name);                                                                                           \
        ++seen.children;                                                                                               \
        auto items = node->get_##name();                                                                               \
        EXPECT_EQ(items->domNode(), node->domNode());                                                                  \
        EXPECT_EQ(node->get_##name(), items);                                                                          \
    }

// Reading is enough to create the element: the first get returns an empty text and leaves the
// child behind. The value set afterwards contains markup characters and must come back as plain
// text, both through childText and through the getter.
#define BINDING_CHILD_TEXT(name)                                                                                       \
    {                                                                                                                  \
        SCOPED_TRACE(#name);                                                                                           \
        ++seen.children;                                                                                               \
        EXPECT_FALSE(node->hasChildElement(#name));                                                                    \
        EXPECT_EQ(node->get_##name(), "");                                                                             \
        EXPECT_TRUE(node->hasChildElement(#name));                                                                     \
        node->set_##name("a <b>");                                                                                     \
        EXPECT_EQ(node->childText(#name), "a <b>");                                                                    \
        EXPECT_EQ(node->get_##name(), "a <b>");                                                                        \
    }

// Pairs a binding's name, which becomes the test case's name, with the function that holds its
// expanded checks. The counts are passed in by the test, so the function keeps nothing between
// runs.
struct Binding {
    const char* name;
    std::function<void(Seen&)> check;
};

// Each check includes its binding's list with the forms above.
const Binding kBindings[] = {
    {"DevicesXml",
     [](Seen& seen) {
#include "xml/DevicesXml.def"
     }},
    {"DictsXml",
     [](Seen& seen) {
#include "xml/DictsXml.def"
     }},
    {"ErrorCodesXml",
     [](Seen& seen) {
#include "xml/ErrorCodesXml.def"
     }},
    {"ModelXml",
     [](Seen& seen) {
#include "xml/ModelXml.def"
     }},
    {"OutXml",
     [](Seen& seen) {
#include "xml/OutXml.def"
     }},
    {"PanelParamsXml",
     [](Seen& seen) {
#include "xml/PanelParamsXml.def"
     }},
    {"ServerConfigXml",
     [](Seen& seen) {
#include "xml/ServerConfigXml.def"
     }},
    {"SystemXml",
     [](Seen& seen) {
#include "xml/SystemXml.def"
     }},
    {"TaskModuleXml",
     [](Seen& seen) {
#include "xml/TaskModuleXml.def"
     }},
    {"TasksXml",
     [](Seen& seen) {
#include "xml/TasksXml.def"
     }},
    {"UserXml",
     [](Seen& seen) {
#include "xml/UserXml.def"
     }},
};

#include "xml/XMLBindingEnd.inc"

// gtest names the case by its binding.
void PrintTo(const Binding& binding, std::ostream* out)
{
    *out << binding.name;
}

// The binding is the test parameter, so each one is run and reported as a case of its own.
class BindingAccessors : public ::testing::TestWithParam<Binding> {};

TEST_P(BindingAccessors, EveryDeclaredAttributeAndChildWorksThroughItsAccessors)
{
    // A new count for each case, so one binding's declarations cannot cover for an empty list in
    // another.
    Seen seen;
    GetParam().check(seen);
    EXPECT_GT(seen.elements, 0);
    // Attributes and children are added together because a binding may declare only one of the
    // two.
    EXPECT_GT(seen.attributes + seen.children, 0);
}

// gtest accepts only letters, digits and underscores in these names and requires each to be
// different, so a new entry in kBindings needs a unique plain name.
INSTANTIATE_TEST_SUITE_P(EveryBinding, BindingAccessors, ::testing::ValuesIn(kBindings),
                         [](const ::testing::TestParamInfo<Binding>& info) { return std::string(info.param.name); });

} // namespace
