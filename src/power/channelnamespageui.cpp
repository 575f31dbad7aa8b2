// The controls of the Channel Names page and their places. Every label lies
// directly in its frame: the window enables labels frame by frame.
#include "power/channelnamespage.h"

#include "ui/controls.h"
#include "ui/keyfilter.h"
#include "ui/pagehost.h"
#include "ui/selectall.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace channelnames;

namespace {

constexpr int kMargin = 6;
constexpr int kColumnGap = 8;
// Outlets per column of the outlet frame.
constexpr int kOutletsPerColumn = 7;

// Returns the layout it is given, so a frame's grid can be made and styled in one expression.
QGridLayout *tight(QGridLayout *layout)
{
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setHorizontalSpacing(kColumnGap);
    layout->setVerticalSpacing(3);
    return layout;
}

// Room for a full line of wide letters.
int nameBoxWidth(const QWidget *w)
{
    // This is the width of eight X characters in the box's own font plus 14 pixels; with a 7-pixel
    // X that is 8 × 7 + 14 = 70.
    return w->fontMetrics().horizontalAdvance(QString(kLineLength, QLatin1Char('X'))) + 14;
}

} // namespace

void ChannelNamesPage::buildUi()
{
    // Row 0 holds the inlet frame in column 0 and the buttons in column 1. Row 1 holds the outlet
    // frame across columns 0 to 2. Stretching column 2 and row 2 sends spare space right and down,
    // so the frames stay packed at the top left.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setHorizontalSpacing(kMargin * 2);
    grid->setVerticalSpacing(kMargin);

    grid->addWidget(buildInletFrame(), 0, 0, Qt::AlignTop);

    auto *buttons = new QVBoxLayout;
    cmdReadChannelNames = makeNamed<QPushButton>(QStringLiteral("cmdReadChannelNames"),
                                                 QStringLiteral("Read Channel Names"), this);
    cmdWriteChannelNames = makeNamed<QPushButton>(QStringLiteral("cmdWriteChannelNames"),
                                                  QStringLiteral("Write Channel Names"), this);
    // The write starts disabled until a complete read arms it.
    cmdWriteChannelNames->setEnabled(false);
    for (QPushButton *b : {cmdReadChannelNames, cmdWriteChannelNames}) {
        // The 24 pixels widen each button beyond its own text.
        b->setMinimumWidth(b->sizeHint().width() + 24);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 1);

    grid->addWidget(buildOutletFrame(), 1, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    Prompts &prompts = host().prompts();
    // This must follow both frame builders, since upperBox and lowerBox return the pointers those
    // builders assign. The key filter limits typing to 8 characters per line.
    for (int b = 0; b < kBlockCount; ++b)
        for (QLineEdit *box : {upperBox(b), lowerBox(b)}) {
            box->setFixedWidth(nameBoxWidth(box));
            installKeyFilter(box, {}, prompts, kLineLength);
            selectAllOnFocus(box);
        }
}

QGroupBox *ChannelNamesPage::buildInletFrame()
{
    fraInletNames = makeNamed<QGroupBox>(QStringLiteral("fraInletNames"), QStringLiteral("Inlet Name(s)"), this);
    QGroupBox *f = fraInletNames;
    // The frame starts disabled until a read completes with write permission.
    f->setEnabled(false);
    auto *g = tight(new QGridLayout(f));
    g->addWidget(makeNamed<QLabel>(QStringLiteral("lblInletTopLine"), QStringLiteral("Top Line"), f), 0, 1);
    g->addWidget(makeNamed<QLabel>(QStringLiteral("lblInletBottomLine"), QStringLiteral("Bottom Line"), f), 0, 2);

    lblMain = makeNamed<QLabel>(QStringLiteral("lblMain"), QStringLiteral("Main:"), f);
    txtMainUpper = makeNamed<QLineEdit>(QStringLiteral("txtMainUpper"), f);
    txtMainLower = makeNamed<QLineEdit>(QStringLiteral("txtMainLower"), f);
    lblBackup = makeNamed<QLabel>(QStringLiteral("lblBackup"), QStringLiteral("Backup:"), f);
    txtBackupUpper = makeNamed<QLineEdit>(QStringLiteral("txtBackupUpper"), f);
    txtBackupLower = makeNamed<QLineEdit>(QStringLiteral("txtBackupLower"), f);
    // Row 0 holds the headings, so Main takes row 1 and Backup row 2.
    int row = 1;
    for (auto [label, upper, lower] : {std::tuple{lblMain, txtMainUpper, txtMainLower},
                                       std::tuple{lblBackup, txtBackupUpper, txtBackupLower}}) {
        // The buddy sends a label's shortcut focus to the top-line box.
        label->setBuddy(upper);
        g->addWidget(label, row, 0);
        g->addWidget(upper, row, 1);
        g->addWidget(lower, row, 2);
        ++row;
    }
    // Shown once the unit type says there is a Backup inlet.
    for (QWidget *w : std::initializer_list<QWidget *>{lblBackup, txtBackupUpper, txtBackupLower})
        w->hide();
    return f;
}

QGroupBox *ChannelNamesPage::buildOutletFrame()
{
    fraOutletNames = makeNamed<QGroupBox>(QStringLiteral("fraOutletNames"), QStringLiteral("Outet Names"), this);
    QGroupBox *f = fraOutletNames;
    f->setEnabled(false);
    auto *g = tight(new QGridLayout(f));
    // Outlets 1 to 7 on the left, 8 to 14 on the right, each column with
    // its own headings.
    constexpr int kColumnsPerSide = 4; // row label, top line, bottom line, gap
    for (int side = 0; side < 2; ++side) {
        // Side 0 uses columns 0 to 3 and side 1 columns 4 to 7.
        const int c = side * kColumnsPerSide;
        g->addWidget(makeNamed<QLabel>(QStringLiteral("lblOutletTopLine_%1").arg(side), QStringLiteral("Top Line"), f),
                     0, c + 1);
        g->addWidget(
            makeNamed<QLabel>(QStringLiteral("lblOutletBottomLine_%1").arg(side), QStringLiteral("Bottom Line"), f), 0,
            c + 2);
    }
    // Column 3 is the gap between the two sides, kept at least 24 pixels wide.
    g->setColumnMinimumWidth(kColumnsPerSide - 1, kColumnGap * 3);
    for (int i = 0; i < kOutletCount; ++i) {
        const auto n = static_cast<size_t>(i);
        // For i = 9 (outlet 10), the row is 1 + 9 % 7 = 3 and the label column is (9 / 7) × 4 = 4,
        // with the boxes in columns 5 and 6.
        const int row = 1 + i % kOutletsPerColumn;
        const int c = (i / kOutletsPerColumn) * kColumnsPerSide;
        // Object names number from 0 while the captions number from 1.
        lblOut[n] = makeNamed<QLabel>(QStringLiteral("lblOut_%1").arg(i), QStringLiteral("Outlet %1:").arg(i + 1), f);
        txtOutUpper[n] = makeNamed<QLineEdit>(QStringLiteral("txtOutUpper_%1").arg(i), f);
        txtOutLower[n] = makeNamed<QLineEdit>(QStringLiteral("txtOutLower_%1").arg(i), f);
        lblOut[n]->setBuddy(txtOutUpper[n]);
        g->addWidget(lblOut[n], row, c);
        g->addWidget(txtOutUpper[n], row, c + 1);
        g->addWidget(txtOutLower[n], row, c + 2);
    }
    return f;
}
