#include "kernel/CellValueStore.h"
#include "kernel/Invariant.h"
#include "kernel/mapColumnPCell.h"

#include <gtest/gtest.h>

#include <string>

using namespace pellimor;

// When a run ends the store is emptied while rows of the run may still be alive; from then on no cell of theirs may
// be read. A debug build stops a program that reads one, writes one or copies one, instead of letting it reach a
// value of the next run; letting the row go is all it may still do.
TEST(CellValueStoreDeathTest, ACellUsedAfterTheStoreIsEmptiedStopsADebugBuild)
{
    if (!kVerifyInvariants)
        GTEST_SKIP() << "release builds do not check";
    const auto emptiedUnder = [](_mapColumnPCell& row) {
        row.setValue("#node_id", Variant("Н1"));
        row.setValue("#signal_name", Variant("длинное имя сигнала, которое хранится само по себе"));
        g_lstCellValues->clear();
        // The next run stores more than the row held, so that the row's old numbers name values of the new run.
        for (int i = 0; i < 8; ++i)
            row.setValue("#descr" + std::to_string(i), Variant("ячейка следующего прогона " + std::to_string(i)));
    };
    EXPECT_DEATH(
        {
            _mapColumnPCell row(1, "Сигналы");
            emptiedUnder(row);
            (void)row.getText("#signal_name");
        },
        "used after the store was emptied");
    EXPECT_DEATH(
        {
            _mapColumnPCell row(1, "Сигналы");
            emptiedUnder(row);
            row.setValue("#node_id", Variant("Н2"));
        },
        "used after the store was emptied");
    EXPECT_DEATH(
        {
            _mapColumnPCell row(1, "Сигналы");
            emptiedUnder(row);
            (void)row.deepCopy().getText("#node_id");
        },
        "used after the store was emptied");

    _mapColumnPCell row(1, "Сигналы");
    row.setValue("#node_id", Variant("Н1"));
    _mapColumnPCell copy = row.deepCopy();
    g_lstCellValues->clear();
    row = _mapColumnPCell();
    copy.clear(); // letting go reads nothing
}
