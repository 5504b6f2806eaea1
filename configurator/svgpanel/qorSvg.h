// The SVG unit: its start-up (the "-sync-svg" pass over the program folder's SVG files, the floating-point guard
// registered with the view library, the property catalogue, the panel registry and the temporary search panel),
// its shut-down, and TqorSvg, the helpers that need no panel.
#pragma once

#include "svgpanel/TqorSvgPosterSource.h"
#include "svgpanel/qorSvgTypes.h"

#include "platform/svgview/qorsvgproxy.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class QWidget;

namespace pellimor::svgpanel {

class TWinControl;

class ESvgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TqorSvg {
public:
    TqorSvg() = delete;

    // "svg:" and the node kind's name; empty for a value that is no kind.
    static std::string GetNameTypeSvgNode(std::uint8_t aTypeSvgNode);

    static void GetSvgListProperties(TqorSvgPropertyBase*& list, int& count);
    static void FreeAndNilSvgListProperties(TqorSvgPropertyBase*& list, int count);
    static TqorSvgPropertyBase* ListSvgProps();
    static int CountSvgProps();
    // The catalogue entry of that exact name; raises "SVG свойство с именем \"<name>\" не найдено" when none.
    static TqorSvgPropertyBase* GetSvgPropertyBaseOverFullName(const std::string& aPropFullName);
    static void FreeAndNilPChar(char16_t*& aStr);

    // The floating-point guard: every floating-point exception masked. EndCallQt does nothing, so the masked
    // state stays after the first guarded call.
    static void BeginCallQt();
    static void EndCallQt();
    // How many times the guard has run in this process (for tests).
    static long GuardCalls();

    static void* CreateSelectPatterns(const std::string& aPath, TqorSvgSelectPattersNotifyG aFuncSelectPatterns,
                                      QWidget* parent, bool aDeleteOnClose);
    static void ShowSelectPatterns(void* aHandle);
    static void ChangeSizeSelectPatterns(void* aHandle);
    static void CloseSelectPatterns(void* aHandle);
    static std::string GetSvgTextOverXmlSvgStructure(TqorSvgXmlNode* aNode);
    static void SynchronizationWithPatterns(const std::string& aDestFile);
    static void TimeoutAnimation();

    static void SetFuncObtainFullOpcName(TqorFuncObtainFullOpcNameG proc);
    static void SetFuncGetAssignedSvgNodes(TqorFuncGetAssignedSvgNodesG proc);
    static void SetFuncReadFromTagInt(TqorFuncReadFromTagIntG proc);
    static void SetFuncReadFromTagStr(TqorFuncReadFromTagStrG proc);
    static void SetFuncWriteToTagInt(TqorFuncWriteToTagIntG proc);
    static void SetFuncWriteToTagStr(TqorFuncWriteToTagStrG proc);
    static void SetFuncWriteToTagIntWClientID(TqorFuncWriteToTagIntWClientIDG proc);
    static void SetUserNameFunc(TqorFuncGetUserName proc);
    static void SetUserLoginFunc(TqorFuncUserLoginG proc);

    // Design mode for every SVG panel under wc (panels inside other controls too, not controls inside a panel).
    static void SetSvgDesign(TWinControl* wc, bool isDesign);
};

// The option for all views, then for every registered panel (the last first).
void SetOptionGlobal(TqorSvgWOption option, bool value);
bool GetOptionGlobal(TqorSvgWOption option);

// The start-up: for every argument that is exactly "-sync-svg" or "/sync-svg" (the last first), every "*.svg" of
// the program folder is synchronised with the patterns; then the guard, the catalogue, the registry and the
// temporary panel. Runs once; a second call does nothing.
void SvgUnitStartUp(const std::vector<std::string>& arguments, const std::filesystem::path& programFolder);
// Frees the temporary panel, the catalogue and the registry.
void SvgUnitShutDown();

// The unit's life for the length of a scope (a program's main).
class TqorSvgUnit {
public:
    // The runs of the program read their posters through the library while the unit lives.
    TqorSvgUnit(const std::vector<std::string>& arguments, const std::filesystem::path& programFolder)
    {
        SvgUnitStartUp(arguments, programFolder);
        setPosterSource(&m_posters);
    }
    ~TqorSvgUnit()
    {
        setPosterSource(nullptr);
        SvgUnitShutDown();
    }
    TqorSvgUnit(const TqorSvgUnit&) = delete;
    TqorSvgUnit& operator=(const TqorSvgUnit&) = delete;

private:
    TqorSvgPosterSource m_posters;
};

} // namespace pellimor::svgpanel
