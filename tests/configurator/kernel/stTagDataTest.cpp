/*
 * Builds tag records from a name with either a kind or a column number, copies them and derives
 * source tags from them. Names come out in lower case, Cyrillic letters included, and a record
 * made by number has kind 0.
 */
#include "kernel/stTagData.h"

#include <gtest/gtest.h>

using namespace pellimor;

TEST(TagRecord, ConstructionByKind)
{
    const stTagData tag = stTagData::withKind("#Dev_Signal_No", tagkind::ownHandler);
    EXPECT_EQ(tag.name, "#dev_signal_no");
    EXPECT_EQ(tag.column, -1);
    EXPECT_EQ(tag.kind, 3);
    EXPECT_FALSE(tag.valueList);

    for (std::int32_t kind : {0, 2, 3, 4})
        EXPECT_FALSE(stTagData::withKind("#x", kind).valueList) << kind;
}

TEST(TagRecord, CopiesShareTheValueListOfKindOne)
{
    const stTagData tag = stTagData::withKind("#Protocol", tagkind::valueList);
    ASSERT_TRUE(tag.valueList);
    EXPECT_TRUE(tag.valueList->empty());

    // Copying a record copies the handle to its list, so an entry added through the copy shows in
    // the original. Building the tag again gives a separate list, although both names fold to the
    // same text.
    stTagData copy = tag;
    copy.valueList->emplace("мэк", 3);
    EXPECT_EQ(tag.valueList->at("мэк"), 3);
    EXPECT_NE(stTagData::withKind("#protocol", tagkind::valueList).valueList, tag.valueList);
}

TEST(TagRecord, ConstructionByNumberAndSourceTags)
{
    const stTagData special = stTagData::withNumber("#Клиент_Список---Номеров_AB", -60);
    EXPECT_EQ(special.name, "#клиент_список---номеров_ab");
    EXPECT_EQ(special.column, -60);
    EXPECT_EQ(special.kind, 0);
    EXPECT_FALSE(special.valueList);

    stTagData code = stTagData::withKind("#Signal_Type", tagkind::withSource);
    // Set after construction, so the source tag's 12 can come only from this record.
    code.column = 12;
    const stTagData source = makeSourceTag(code);
    EXPECT_EQ(source.name, "src_#signal_type");
    EXPECT_EQ(source.column, 12);
    EXPECT_EQ(source.kind, 0);
    EXPECT_FALSE(source.valueList);
}
