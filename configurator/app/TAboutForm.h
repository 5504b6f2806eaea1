// The About window: the program's name and version and whether the base software ("Велирон") is installed, in
// which version. Created once at start, shown without blocking from the main window's logo, hidden by "Закрыть".
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace pellimor {

// The text of the base-software label: "Велирон:   версия X", or the "not installed" text without a version.
std::string baseSoftwareText(const std::optional<std::string>& version);

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // `baseVersion`: the base software's version as the registry holds it, nullopt when it cannot be read.
    explicit TAboutForm(const std::optional<std::string>& baseVersion, QWidget* parent = nullptr);

public slots:
    void CloseBtnClick();

private:
    QLabel* Version;
    QLabel* lBPO;
    QPushButton* Button2;
};

} // namespace pellimor
