/*
 * Lays out a fixed-size dialog entirely in code: a raised panel holds the header, product name,
 * version, animated picture and a group with the base-software line. The texts are worked out once
 * in the constructor, so a later change of the base software does not show in an existing dialog.
 * Every widget has a Qt parent, which owns and deletes it. The picture is driven by a timer in the
 * GUI event loop, and closing by the button only hides the dialog.
 */
#include "app/TAboutForm.h"

#include "app/Pictures.h"
#include "kernel/Version.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pellimor {

std::string baseSoftwareText(const std::optional<std::string>& version)
{
    // The choice depends on whether a version is present, not on its content: "2.1" gives
    // "Велирон:   версия 2.1", and an empty but present string still gives the installed text.
    return version ? "Велирон:   версия " + *version : "Велирон не установлено на этом компьютере";
}

namespace {

QFont formFont(int points, bool bold)
{
    QFont font("Tahoma", points);
    font.setBold(bold);
    return font;
}

// A label that cycles through the frames of a picture.
QLabel* animatedImage(QWidget* parent, const char* name, int size)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    const QVector<QPixmap> frames = pictures::logoFrames(size);
    // The first frame is shown at once, before the timer's first tick; the list must hold at least
    // one frame here and in the modulo below.
    label->setPixmap(frames.front());
    // As a child of the label the timer is deleted with it, so it cannot fire on a dead label.
    auto* timer = new QTimer(label);
    timer->setInterval(100);
    // The lambda keeps its own copy of the frames and the index; mutable lets the index survive
    // between ticks. With four frames it runs 0, 1, 2, 3, 0.
    QObject::connect(timer, &QTimer::timeout, label, [label, frames, frame = 0]() mutable {
        frame = (frame + 1) % frames.size();
        label->setPixmap(frames[frame]);
    });
    timer->start();
    return label;
}

} // namespace

TAboutForm::TAboutForm(const std::optional<std::string>& baseVersion, QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutForm");
    setWindowTitle("О программе");
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(312, 447);
    setFont(formFont(8, false));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(206, 201, 200));
    setPalette(palette);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 12, 12, 12);

    auto* header = new QHBoxLayout;
    auto* picture = new QLabel(panel);
    picture->setObjectName("imgLogo");
    picture->setPixmap(pictures::logoFrames(32).front());
    auto* lbSCADA = new QLabel("SCADA   Trevanor", panel);
    lbSCADA->setObjectName("lbSCADA");
    lbSCADA->setFont(formFont(9, true));
    lbSCADA->setAlignment(Qt::AlignCenter);
    header->addWidget(picture);
    header->addWidget(lbSCADA, 1);
    layout->addLayout(header);

    auto* productName = new QLabel("Пеллимор", panel);
    productName->setObjectName("ProductName");
    productName->setFont(formFont(9, true));
    productName->setAlignment(Qt::AlignCenter);
    productName->setWordWrap(true);
    layout->addWidget(productName);

    Version = new QLabel(panel);
    Version->setObjectName("Version");
    Version->setAlignment(Qt::AlignCenter);
    Version->setText(QString("Версия") + " " + QString::fromStdString(getVersionText()));
    layout->addWidget(Version);

    // The stretch of 1 gives the picture the height the other rows leave over.
    layout->addWidget(animatedImage(panel, "JvAnimatedImage1", 160), 1);

    auto* group = new QGroupBox("Установленные дистрибутивы: ", panel);
    group->setObjectName("GroupBox1");
    auto* groupLayout = new QVBoxLayout(group);
    lBPO = new QLabel(group);
    lBPO->setObjectName("lBPO");
    lBPO->setText(QString::fromStdString(baseSoftwareText(baseVersion)));
    groupLayout->addWidget(lBPO);
    layout->addWidget(group);

    Button2 = new QPushButton("Закрыть", panel);
    Button2->setObjectName("Button2");
    Button2->setCursor(Qt::PointingHandCursor);
    connect(Button2, &QPushButton::clicked, this, &TAboutForm::CloseBtnClick);
    layout->addWidget(Button2, 0, Qt::AlignHCenter);
}

void TAboutForm::CloseBtnClick()
{
    // Hiding keeps the object and its widgets, so the next show needs no rebuilding.
    hide();
}

} // namespace pellimor
