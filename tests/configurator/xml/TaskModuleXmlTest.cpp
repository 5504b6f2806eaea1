// The task-module description files (taskmoduleQOR.xml and the component files): every child list of the root.
#include "xml/TaskModuleXml.h"

#include "XmlTestUtil.h"

#include <gtest/gtest.h>

using xmltest::fixture;

namespace {

// Reads the fixture afresh on each call, so a test can change the tree it gets without the other
// tests seeing it. The check on null is an EXPECT because the ASSERT macros return without a value
// and so compile only in void functions; after a failed load the caller still receives the null
// pointer.
std::shared_ptr<IXMLtaskmodule> baseDescription()
{
    auto root = loadTaskModuleDocument(fixture("taskmoduleQOR.xml"));
    EXPECT_NE(root, nullptr);
    return root;
}

} // namespace

TEST(TaskModuleXml, RootCategoriesLibrariesAndHardware)
{
    auto root = baseDescription();
    EXPECT_EQ(root->get_version(), 3);
    auto categories = root->get_categorylist();
    // ASSERT ends the test on a wrong count, since the item calls below use fixed positions and a
    // position past the end throws EListError.
    ASSERT_EQ(categories->count(), 2);
    EXPECT_EQ(categories->item(0)->get_Caption(), "Обработка");
    EXPECT_FALSE(categories->item(0)->get_Hide());
    EXPECT_TRUE(categories->item(1)->get_Hide());
    EXPECT_EQ(root->get_librarylist()->item(0)->get_ID(), 7);
    EXPECT_EQ(root->get_librarylist()->item(0)->get_Name(), "core.so");

    auto hardware = root->get_hardwarelist();
    ASSERT_EQ(hardware->count(), 3);
    EXPECT_EQ(hardware->item(0)->get_Name(), "Сервер");
    EXPECT_EQ(hardware->item(0)->get_ID(), 4);
    EXPECT_EQ(hardware->item(0)->get_DirLib(), "WinLib");
    EXPECT_EQ(hardware->item(0)->get_DirSource(), "");
    EXPECT_EQ(hardware->item(1)->get_DirSource(), "src9");
    EXPECT_EQ(hardware->item(2)->get_ShortName(), "RV9");
}

TEST(TaskModuleXml, TasksVersionsTablesFieldsAndCode)
{
    // The root is a temporary that is gone after this statement. The task stays usable because a
    // binding keeps its document alive.
    auto task = baseDescription()->get_tasklist()->item(0);
    EXPECT_EQ(task->get_ID(), 101);
    EXPECT_EQ(task->get_Name(), "DiscretProc");
    EXPECT_EQ(task->get_Caption(), "Обработка дискретов");
    EXPECT_EQ(task->get_CategoryID(), 1);
    EXPECT_EQ(task->get_HelpFile(), "discret.chm");
    // The help context is signed, so a negative value has to come back as it stands and not
    // wrapped to a large unsigned one.
    EXPECT_EQ(task->get_HelpContext(), -2);
    // A task is itself the collection of its versions: count and item are called on it directly,
    // with no list element in between.
    ASSERT_EQ(task->count(), 2);

    auto first = task->item(0);
    EXPECT_FALSE(first->get_Current());
    EXPECT_EQ(first->get_taskconfig()->get_tablelist()->count(), 0); // a version without tables
    auto version = task->item(1);
    EXPECT_EQ(version->get_Num(), 2);
    EXPECT_TRUE(version->get_Current());
    EXPECT_TRUE(version->get_HdwTRV7());
    EXPECT_TRUE(version->get_HdwKVR());
    EXPECT_FALSE(version->get_HdwV9());
    EXPECT_FALSE(version->get_Multiply());
    EXPECT_EQ(version->get_HelpContext(), 100000);

    auto tables = version->get_taskconfig()->get_tablelist();
    ASSERT_EQ(tables->count(), 2);
    auto table = tables->item(0);
    EXPECT_EQ(table->get_Name(), "InDiscrConfig");
    EXPECT_EQ(table->get_Caption(), "Входы");
    EXPECT_EQ(table->get_RowCount(), 512);
    // Texts come back in the letter case of the file. This table has "Required" and the next one
    // "required", and DataVPF likewise appears as "NULL" and "null", so code that compares them
    // must deal with case itself.
    EXPECT_EQ(table->get_Use(), "Required");
    EXPECT_EQ(table->get_Num(), 1);
    EXPECT_EQ(table->get_NumEnd(), 1);
    EXPECT_EQ(tables->item(1)->get_Use(), "required");
    EXPECT_EQ(tables->item(1)->get_Num(), 10);
    ASSERT_EQ(table->count(), 3);
    EXPECT_EQ(table->item(0)->get_DataType(), "DWORD");
    EXPECT_EQ(table->item(0)->get_DataVPF(), "NULL");
    EXPECT_EQ(table->item(0)->get_DataSize(), 4);
    // LookupID is read as text, hence the quoted 30, while the ID of a dictionary is read as a
    // number. Matching the two needs a conversion.
    EXPECT_EQ(table->item(1)->get_LookupID(), "30");
    EXPECT_EQ(table->item(1)->get_LookupName(), "Вид");
    // AppID is signed too: -1 must survive the read.
    EXPECT_EQ(table->item(2)->get_AppID(), -1);
    EXPECT_EQ(table->item(2)->get_AppVPF(), 3);
    EXPECT_EQ(table->item(2)->get_Num(), 3);
    EXPECT_EQ(tables->item(1)->item(0)->get_DataVPF(), "null");

    auto convert = version->get_taskconfig()->get_convertlist()->item(0);
    EXPECT_EQ(convert->get_DstNN(), 2);
    EXPECT_EQ(convert->get_SrcNN(), 1);
    // XML does not allow a bare less-than sign in an attribute or in element text, so this expects
    // the decoded characters and not their escaped spelling.
    EXPECT_EQ(convert->get_SQLText(), "UPDATE t SET a=0 WHERE b<>1");

    auto library = version->get_taskcode()->item(0);
    EXPECT_EQ(library->get_ID(), 101);
    EXPECT_EQ(library->get_HVer(), 1);
    EXPECT_TRUE(library->get_HdwV9()); // "1"
    EXPECT_FALSE(library->get_Hdw11());
}

TEST(TaskModuleXml, CoresAndLowLevelLibraries)
{
    auto root = baseDescription();
    auto core = root->get_corelist()->item(0);
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so this fails if the number
    // is ever read through a signed type.
    EXPECT_EQ(core->get_Num(), 4000000000u);
    auto hardware = core->item(0);
    EXPECT_EQ(hardware->get_ID(), 9);
    ASSERT_EQ(hardware->get_coretasklist()->count(), 2);
    EXPECT_EQ(hardware->get_coretasklist()->item(1)->get_ID(), 4464); // 70000 kept to 16 bits
    EXPECT_EQ(hardware->get_coreliblist()->item(0)->get_ID(), 3);
    EXPECT_EQ(hardware->get_coreliblist()->item(0)->get_HVer(), 2);

    // The first item call picks the numbered entry of the list, the second the entry inside it
    // that carries the IPFM value; the libraries are one level further down.
    auto ipfm = root->get_LLCliblist()->item(0)->item(0);
    EXPECT_EQ(root->get_LLCliblist()->item(0)->get_Num(), 2);
    EXPECT_EQ(ipfm->get_IPFM(), 16909060u);
    EXPECT_EQ(ipfm->item(0)->get_HVer(), 1);
    EXPECT_EQ(ipfm->item(0)->get_ID(), 513);
    EXPECT_FALSE(ipfm->item(0)->get_HdwTL46());
    EXPECT_TRUE(ipfm->item(0)->get_HdwTRV7());
}

TEST(TaskModuleXml, ResultAndSystemParameterDictionaries)
{
    auto root = baseDescription();
    auto results = root->get_resultsDic();
    ASSERT_EQ(results->count(), 5);
    // The codes are not unique: 17 and 0 both occur twice. The list must keep every entry in
    // document order, so entries are compared by position and never looked up by code.
    const std::vector<std::pair<std::uint16_t, std::string>> expected = {
        {0, "Выполнено"}, {17, "Таймаут"}, {4464, "Усечение до 16 бит"}, {17, "Повтор & \"кавычки\""}, {0, ""}};
    for (int i = 0; i < results->count(); ++i) {
        EXPECT_EQ(results->item(i)->get_Code(), expected[i].first) << i;
        EXPECT_EQ(results->item(i)->get_Comment(), expected[i].second) << i;
    }
    // Arg is text although it looks like a number; Code of the same entry is compared as the
    // number 17 in the loop above.
    EXPECT_EQ(results->item(1)->get_Arg(), "17");
    EXPECT_EQ(results->item(1)->get_Name(), "TIMEOUT");

    auto parameter = root->get_sysparamsDic()->item(0);
    EXPECT_EQ(parameter->get_ParmID(), 5);
    EXPECT_EQ(parameter->get_Caption(), "Такт");
    EXPECT_EQ(parameter->get_DataSize(), 2);
    // DataType is a number here, whereas the field of a task table gives a text such as "DWORD"
    // under the same getter name.
    EXPECT_EQ(parameter->get_DataType(), 3);
    EXPECT_EQ(parameter->get_DataVPF(), 1);
}

TEST(TaskModuleXml, DeviceClasses)
{
    auto devclass = baseDescription()->get_devclasslist()->item(0);
    EXPECT_EQ(devclass->get_Name(), "Modbus");
    EXPECT_EQ(devclass->get_TaskID(), 301);
    EXPECT_EQ(devclass->get_Category(), "Опрос");
    EXPECT_EQ(devclass->get_Vendor(), "Разные");
    ASSERT_EQ(devclass->count(), 3);
    auto entry = devclass->item(0);
    EXPECT_EQ(entry->get_InterfaceFirst(), 1);
    EXPECT_EQ(entry->get_InterfaceLast(), 8);
    EXPECT_EQ(entry->get_Protocol(), 3);
    EXPECT_EQ(entry->get_Frame(), 1);
    EXPECT_EQ(entry->get_Media(), 2);
    EXPECT_TRUE(entry->get_HdwRV7());
    EXPECT_TRUE(entry->get_HdwRV9());
    EXPECT_FALSE(entry->get_HdwKVR());
    EXPECT_FALSE(entry->get_Hdw11());
    // HideRV7 is a text, unlike the Hdw getters around it, which give booleans. A value such as
    // "x" would fail a boolean read.
    EXPECT_EQ(entry->get_HideRV7(), "x");
    EXPECT_EQ(devclass->item(2)->get_InterfaceFirst(), 44); // 300 taken modulo 256
    EXPECT_TRUE(devclass->item(2)->get_Hdw11());
}

TEST(TaskModuleXml, ExternalArchiveAndDictionaries)
{
    auto root = baseDescription();
    auto archive = root->get_externArchive();
    auto task = archive->get_extArchTaskList()->item(0);
    EXPECT_EQ(task->get_CfgTaskID(), 101);
    EXPECT_EQ(task->get_ArchTaskID(), 201);
    auto parameter = task->item(0);
    EXPECT_EQ(parameter->get_Num(), 1);
    EXPECT_EQ(parameter->get_Caption(), "Параметр");
    EXPECT_EQ(parameter->get_ArchType(), 2);
    EXPECT_EQ(parameter->get_ArchNum(), 3);
    EXPECT_EQ(parameter->get_PeriodsID(), 1);
    auto periods = archive->get_extArchPeriodsList()->item(0);
    EXPECT_EQ(periods->get_ID(), 1);
    EXPECT_EQ(periods->get_Caption(), "Периоды");
    EXPECT_EQ(periods->item(0)->get_PeriodType(), 1);
    EXPECT_EQ(periods->item(0)->get_Period(), 15);

    auto dictionaries = root->get_dictionarylist();
    ASSERT_EQ(dictionaries->count(), 2);
    auto kinds = dictionaries->item(0);
    EXPECT_EQ(kinds->get_ID(), 30);
    EXPECT_EQ(kinds->get_Name(), "Вид сигнала");
    EXPECT_EQ(kinds->get_LPType(), 1);
    ASSERT_EQ(kinds->count(), 2);
    // Key and value of a dictionary entry are both texts, so the key is compared as "1" and not as
    // a number.
    EXPECT_EQ(kinds->item(1)->get_KeyField(), "1");
    EXPECT_EQ(kinds->item(1)->get_ValueField(), "Инверсный");
    EXPECT_EQ(kinds->item(1)->get_Group(), "g");
    EXPECT_EQ(kinds->item(1)->get_ParmValue(), "p");
    EXPECT_EQ(dictionaries->item(1)->get_ID(), 5); // 261 filed under its low 8 bits
    EXPECT_EQ(dictionaries->item(1)->count(), 0);
}

TEST(TaskModuleXml, ComponentFileAndEmptyRootReadAsAbsentLists)
{
    // The path has a folder with a Cyrillic name, so this also covers opening a file whose path is
    // not plain ASCII.
    auto component = loadTaskModuleDocument(fixture("Компоненты/MODBUS_M/MODBUS_M.xml"));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->get_tasklist()->item(0)->get_ID(), 301);
    EXPECT_EQ(component->get_resultsDic()->count(), 0);
    EXPECT_EQ(component->get_devclasslist()->count(), 0);

    // Binds a root without any children. Each list getter below must still return a usable
    // collection that counts 0, so callers need no null check before they loop.
    auto empty = TXMLDocument::loadFromString("<taskmodule/>")->bindRoot<TXMLtaskmodule>();
    EXPECT_EQ(empty->get_version(), 0);
    EXPECT_EQ(empty->get_categorylist()->count(), 0);
    EXPECT_EQ(empty->get_librarylist()->count(), 0);
    EXPECT_EQ(empty->get_tasklist()->count(), 0);
    EXPECT_EQ(empty->get_hardwarelist()->count(), 0);
    EXPECT_EQ(empty->get_corelist()->count(), 0);
    EXPECT_EQ(empty->get_LLCliblist()->count(), 0);
    EXPECT_EQ(empty->get_sysparamsDic()->count(), 0);
    // Goes through two missing levels in one expression: the archive element is absent, and so is
    // the task list inside it.
    EXPECT_EQ(empty->get_externArchive()->get_extArchTaskList()->count(), 0);
    EXPECT_EQ(empty->get_dictionarylist()->count(), 0);
    // A file with another root gives a null pointer and no exception, so callers of the loader
    // have to test the result.
    EXPECT_EQ(loadTaskModuleDocument(fixture("tasks.xml")), nullptr);
}

TEST(TaskModuleXml, SettersWriteDeclaredWidthsAndRoundTrip)
{
    auto root = baseDescription();
    // Inserting at 0 puts the new core in front of the one from the fixture, which moves to
    // position 1; that is why the count becomes 2 and the new values are read at item 0.
    auto core = root->get_corelist()->insert(0);
    // The largest unsigned 32-bit value, and 65535 below the largest for 16 bits: a setter or
    // getter with a narrower or signed type would change them.
    core->set_Num(4294967295u);
    auto hardware = core->add();
    hardware->set_ID(255);
    hardware->get_coretasklist()->add()->set_ID(65535);
    root->get_resultsDic()->item(4)->set_Code(65535);
    // This category reads false in the fixture, so a true afterwards can only come from the
    // setter.
    root->get_categorylist()->item(0)->set_Hide(true);
    EXPECT_EQ(root->get_corelist()->count(), 2);
    EXPECT_EQ(root->get_corelist()->item(0)->get_Num(), 4294967295u);
    // Walks down from the root again instead of asking the local bindings, which shows that the
    // values are in the tree itself.
    EXPECT_EQ(root->get_corelist()->item(0)->item(0)->get_coretasklist()->item(0)->get_ID(), 65535);
    EXPECT_EQ(root->get_resultsDic()->item(4)->get_Code(), 65535);
    EXPECT_TRUE(root->get_categorylist()->item(0)->get_Hide());

    testsupport::TempDir dir;
    xmltest::saveAndLint(*root, dir, "taskmodule.xml");
    auto reloaded = loadTaskModuleDocument(dir / "taskmodule.xml");
    // This caption was not touched by the edits above, so it shows that saving keeps the rest of
    // the document, Cyrillic text included.
    EXPECT_EQ(reloaded->get_tasklist()->item(0)->get_Caption(), "Обработка дискретов");
    EXPECT_EQ(reloaded->get_corelist()->item(0)->get_Num(), 4294967295u);
    xmltest::roundTrip(*reloaded);
}
