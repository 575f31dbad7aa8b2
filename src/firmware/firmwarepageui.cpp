// The controls of the Firmware Versions page and their places. Every label
// lies directly in the frame: the window enables labels frame by frame.
#include "firmware/firmwarepage.h"

#include "ui/controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pixels; inside the frame both values are doubled.
constexpr int kMargin = 4;
constexpr int kGap = 6;

// A caption that shows a value: sunk like a box, its text taken literally.
QLabel *valueCaption(const QString &name, QWidget *parent)
{
    auto *caption = makeNamed<QLabel>(name, QString(), parent);
    // Plain text, so a value from the unit or the network shows literally and is never read as
    // markup.
    caption->setTextFormat(Qt::PlainText);
    caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A long text is cut at the caption's edge instead of widening the page.
    caption->setFixedWidth(caption->fontMetrics().horizontalAdvance(QStringLiteral("VXD6045678")) + 24);
    return caption;
}

} // namespace

void FirmwarePage::buildUi()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    page->setSpacing(kGap);

    cmdGetUnitFirmware = makeNamed<QPushButton>(QStringLiteral("cmdGetUnitFirmware"),
                                                QStringLiteral("Get Unit Firmware Versions"), this);
    // Stays disabled until networkReadCompleted finds the user logged in.
    cmdGetUnitFirmware->setEnabled(false);
    auto *top = new QHBoxLayout;
    top->addWidget(cmdGetUnitFirmware);
    top->addStretch(1);
    page->addLayout(top);

    fraFirmwareUpdate = makeNamed<QGroupBox>(QStringLiteral("fraFirmwareUpdate"), QStringLiteral("Unit Firmware"), this);
    auto *grid = new QGridLayout(fraFirmwareUpdate);
    grid->setContentsMargins(kMargin * 2, kMargin * 2, kMargin * 2, kMargin * 2);
    grid->setHorizontalSpacing(kGap * 2);
    grid->setVerticalSpacing(kGap);

    auto heading = [this](const char *name, const char *text) {
        return makeNamed<QLabel>(QString::fromLatin1(name), QString::fromLatin1(text), fraFirmwareUpdate);
    };
    grid->addWidget(heading("Label13", "Unit"), 0, 1);
    grid->addWidget(heading("Label17", "Latest"), 0, 2);
    grid->addWidget(heading("Label10", "Relay"), 1, 0);
    lblRelayVersion = valueCaption(QStringLiteral("lblRelayVersion"), fraFirmwareUpdate);
    lblRelayLatest = valueCaption(QStringLiteral("lblRelayLatest"), fraFirmwareUpdate);
    grid->addWidget(lblRelayVersion, 1, 1);
    grid->addWidget(lblRelayLatest, 1, 2);
    grid->addWidget(heading("Label7", "Display"), 2, 0);
    lblDisplayVersion = valueCaption(QStringLiteral("lblDisplayVersion"), fraFirmwareUpdate);
    lblDisplayLatest = valueCaption(QStringLiteral("lblDisplayLatest"), fraFirmwareUpdate);
    grid->addWidget(lblDisplayVersion, 2, 1);
    grid->addWidget(lblDisplayLatest, 2, 2);
    grid->addWidget(heading("Label11", "Unit Type"), 3, 0);
    lblType = valueCaption(QStringLiteral("lblType"), fraFirmwareUpdate);
    grid->addWidget(lblType, 3, 1);
    grid->addWidget(heading("Label12", "Serial No"), 4, 0);
    lblSerialNo = valueCaption(QStringLiteral("lblSerialNo"), fraFirmwareUpdate);
    grid->addWidget(lblSerialNo, 4, 1);
    // Kept as a member because GetLatestFirmwareVersions clears its text.
    Label8 = heading("Label8", "Spare");
    grid->addWidget(Label8, 5, 0);

    cmdRelayBootload = makeNamed<QPushButton>(QStringLiteral("cmdRelayBootload"), QStringLiteral("Relay Bootload"),
                                              fraFirmwareUpdate);
    // Column 4 holds the buttons: boot-load in row 0, and the four inert buttons in rows 1 to 4
    // below it.
    grid->addWidget(cmdRelayBootload, 0, 4);
    // Present on the page, but they do nothing.
    const std::pair<const char *, const char *> inert[] = {{"cmdRelayExit", "Relay Exit Bootload"},
                                                           {"cmdDisplayBootload", "Display Bootload"},
                                                           {"cmdDisplayExit", "Display Exit Bootload"},
                                                           {"cmdFirmware_1", "Firmware"}};
    int row = 1;
    for (const auto &[name, text] : inert)
        grid->addWidget(makeNamed<QPushButton>(QString::fromLatin1(name), QString::fromLatin1(text), fraFirmwareUpdate),
                        row++, 4);
    // Column 3 is an empty gap that takes the spare width, which pushes the button column to the
    // frame's right edge.
    grid->setColumnMinimumWidth(3, kGap * 4);
    grid->setColumnStretch(3, 1);
    // Row 6 is empty and takes the spare height, so rows 0 to 5 stay at the top of the frame.
    grid->setRowStretch(6, 1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(fraFirmwareUpdate);
    // The stretch keeps the frame at its own width, against the left edge.
    middle->addStretch(1);
    page->addLayout(middle);
    // The final stretch keeps everything at the top of the page when the window is taller.
    page->addStretch(1);
}
