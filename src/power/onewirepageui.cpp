// The controls of the 1-Wire Settings page and their places. Every label
// lies directly in its frame: the window enables labels frame by frame.
#include "power/onewirepage.h"

#include "link/prompts.h"
#include "power/onewirecodec.h"
#include "ui/controls.h"
#include "ui/keyfilter.h"
#include "ui/pagehost.h"
#include "ui/selectall.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The 16 sensors are split into two halves of eight rows each. Sensor i goes to grid row 2 + i %
// 8, in the half i / 8, so sensor 10 lands in row 4 of the right half.
constexpr int kRowsPerHalf = 8;
// Each half has five columns: Sensor, Sensor Name, Type, Live and Committed. The right half starts
// at column 6, which leaves column 5 empty between the halves.
constexpr int kColumnsPerHalf = 5;
// The minimum width of the empty column 5 that separates the two halves.
constexpr int kHalfGap = 12;

int textWidth(const QWidget *w, const QString &text)
{
    return w->fontMetrics().horizontalAdvance(text);
}

} // namespace

// Builds every control once, with object names from makeNamed, so code elsewhere can find them by
// name, for instance "txt1WName_0" for the tab's focus. The sensor table, the lower buttons and
// the type legend all go inside fra1WireSettings, and only the two name buttons sit outside it.
void OneWirePage::buildUi()
{
    using onewire::kNameWidth;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    fra1WireSettings = makeNamed<QGroupBox>(QStringLiteral("fra1WireSettings"), QStringLiteral("1-Wire Settings"), this);
    // The frame starts disabled, and with it every control and label inside it.
    fra1WireSettings->setEnabled(false);
    auto *frameLayout = new QVBoxLayout(fra1WireSettings);
    frameLayout->setContentsMargins(6, 4, 6, 6);
    frameLayout->setSpacing(6);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // Headings are numbered in the order they are created, lbl1WHeading_0 to lbl1WHeading_11 (six
    // per half). They are parented to the frame like every other label.
    int headingIndex = 0;
    const auto heading = [&](const QString &text, int row, int column, int span = 1) {
        auto *label = makeNamed<QLabel>(QStringLiteral("lbl1WHeading_%1").arg(headingIndex++), text, fra1WireSettings);
        grid->addWidget(label, row, column, 1, span, Qt::AlignLeft | Qt::AlignBottom);
    };
    for (int half = 0; half < 2; ++half) {
        const int c = half * (kColumnsPerHalf + 1);
        heading(QStringLiteral("Sensor"), 0, c);
        heading(QStringLiteral("Sensor Name"), 0, c + 1);
        heading(QStringLiteral("Type"), 0, c + 2);
        // "Sensor Address" spans the Live and Committed columns in row 0, and the two subheadings
        // sit under it in row 1, which is why sensor rows start at row 2.
        heading(QStringLiteral("Sensor Address"), 0, c + 3, 2);
        heading(QStringLiteral("Live"), 1, c + 3);
        heading(QStringLiteral("Committed"), 1, c + 4);
    }
    // Column 5 is the gap between the halves, because the right half starts at column
    // kColumnsPerHalf + 1.
    grid->setColumnMinimumWidth(kColumnsPerHalf, kHalfGap);

    Prompts &prompts = host().prompts();
    for (int i = 0; i < onewire::kSensorCount; ++i) {
        const int row = 2 + i % kRowsPerHalf;
        const int c = (i / kRowsPerHalf) * (kColumnsPerHalf + 1);
        grid->addWidget(makeNamed<QLabel>(QStringLiteral("lbl1WSensor_%1").arg(i),
                                          QStringLiteral("Sensor %1:").arg(i + 1), fra1WireSettings),
                        row, c);
        txt1WName[i] = makeNamed<QLineEdit>(QStringLiteral("txt1WName_%1").arg(i), fra1WireSettings);
        // As wide as its heading: room for eight wide characters at no cost.
        txt1WName[i]->setFixedWidth(std::max(textWidth(txt1WName[i], QString(kNameWidth, QLatin1Char('N'))) + 8,
                                             textWidth(txt1WName[i], QStringLiteral("Sensor Name"))));
        // The key filter gets the same kNameWidth that sizes the box.
        installKeyFilter(txt1WName[i], {}, prompts, kNameWidth);
        selectAllOnFocus(txt1WName[i]);
        grid->addWidget(txt1WName[i], row, c + 1);
        lbl1WType[i] = makeNamed<QLabel>(QStringLiteral("lbl1WType_%1").arg(i), fra1WireSettings);
        // Sized for "QM-TH", the longest code in the Sensor Types legend.
        lbl1WType[i]->setMinimumWidth(textWidth(lbl1WType[i], QStringLiteral("QM-TH")) + 4);
        grid->addWidget(lbl1WType[i], row, c + 2);
        lbl1WAddress[i] = makeNamed<QLabel>(QStringLiteral("lbl1WAddress_%1").arg(i), fra1WireSettings);
        lbl1We2p[i] = makeNamed<QLabel>(QStringLiteral("lbl1We2p_%1").arg(i), fra1WireSettings);
        for (QLabel *address : {lbl1WAddress[i], lbl1We2p[i]}) {
            // Wide enough for every caption, so the rows never shift.
            const int width = std::max({textWidth(address, QString(16, QLatin1Char('D'))),
                                        textWidth(address, onewire::kNoSensorCommitted),
                                        textWidth(address, onewire::kNoSensorFitted),
                                        textWidth(address, onewire::kFirmwareTooOld)});
            // Both address labels of a row get the same width, so the Live and Committed columns
            // line up.
            address->setMinimumWidth(width + 4);
        }
        grid->addWidget(lbl1WAddress[i], row, c + 3);
        grid->addWidget(lbl1We2p[i], row, c + 4);
    }
    frameLayout->addLayout(grid);

    auto *lower = new QHBoxLayout;
    lower->setSpacing(12);
    auto *left = new QGridLayout;
    left->setHorizontalSpacing(6);
    left->setVerticalSpacing(4);
    auto *totalRow = new QHBoxLayout;
    totalRow->setSpacing(6);
    totalRow->addWidget(makeNamed<QLabel>(QStringLiteral("lbl1WTotalCaption"), QStringLiteral("Total Sensors Found:"),
                                          fra1WireSettings));
    lbl1WTotal = makeNamed<QLabel>(QStringLiteral("lbl1WTotal"), fra1WireSettings);
    // Keeps room for a three-digit total.
    lbl1WTotal->setMinimumWidth(textWidth(lbl1WTotal, QStringLiteral("000")));
    totalRow->addWidget(lbl1WTotal);
    totalRow->addStretch(1);
    left->addLayout(totalRow, 0, 0, 1, 2);
    cmdRead1WLive = makeNamed<QPushButton>(QStringLiteral("cmdRead1WLive"), QStringLiteral("Read Live Addresses"),
                                           fra1WireSettings);
    cmd1WireClear = makeNamed<QPushButton>(QStringLiteral("cmd1WireClear"), QStringLiteral("Clear 1-Wire Addresses"),
                                           fra1WireSettings);
    cmd1WireCommit = makeNamed<QPushButton>(QStringLiteral("cmd1WireCommit"),
                                            QStringLiteral("Commit 1-Wire Addresses"), fra1WireSettings);
    cmdResetMinMax = makeNamed<QPushButton>(QStringLiteral("cmdResetMinMax"), QStringLiteral("Reset min/max"),
                                            fra1WireSettings);
    left->addWidget(cmdRead1WLive, 1, 0);
    left->addWidget(cmdResetMinMax, 1, 1);
    left->addWidget(cmd1WireClear, 2, 0);
    left->addWidget(cmd1WireCommit, 2, 1);
    // The four sensor buttons start disabled, even inside the disabled frame.
    for (QPushButton *b : {cmdRead1WLive, cmd1WireClear, cmd1WireCommit, cmdResetMinMax})
        b->setEnabled(false);
    lower->addLayout(left);

    fraSensorTypes = makeNamed<QGroupBox>(QStringLiteral("fraSensorTypes"), QStringLiteral("Sensor Types"),
                                          fra1WireSettings);
    auto *legend = new QGridLayout(fraSensorTypes);
    legend->setContentsMargins(6, 2, 6, 4);
    legend->setHorizontalSpacing(16);
    legend->setVerticalSpacing(1);
    const QStringList legendTexts = {QStringLiteral("QM-T = Temperature Module"),
                                     QStringLiteral("QM-TH = Temperature/Humidity Module"),
                                     QStringLiteral("T = Single temperature sensor on cable"),
                                     QStringLiteral("QS-x = Temperature String and position"),
                                     QStringLiteral("?? = Unknown Sensor")};
    // The five legend lines fill columns of three rows: row k % 3, column k / 3. For example,
    // entry 3 ("QS-x …") goes to row 0 of column 1.
    for (int k = 0; k < legendTexts.size(); ++k)
        legend->addWidget(makeNamed<QLabel>(QStringLiteral("lblSensorType_%1").arg(k), legendTexts.at(k),
                                            fraSensorTypes),
                          k % 3, k / 3);
    // A stretch of 1 lets the legend take the spare width beside the buttons.
    lower->addWidget(fraSensorTypes, 1);
    frameLayout->addLayout(lower);
    layout->addWidget(fra1WireSettings);

    auto *buttons = new QHBoxLayout;
    // Both name buttons are parented to the page, not the frame, so they can be used while the
    // frame is still disabled.
    cmdRead1WNames = makeNamed<QPushButton>(QStringLiteral("cmdRead1WNames"), QStringLiteral("Read 1-Wire Settings"), this);
    cmdWrite1WNames = makeNamed<QPushButton>(QStringLiteral("cmdWrite1WNames"), QStringLiteral("Write 1-Wire Names"), this);
    // Write starts disabled: names may be written only once all their blocks have come in.
    cmdWrite1WNames->setEnabled(false);
    buttons->addWidget(cmdRead1WNames);
    buttons->addWidget(cmdWrite1WNames);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Keeps the page's content at the top when the tab is taller than it needs.
    layout->addStretch(1);
}
