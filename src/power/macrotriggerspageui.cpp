// The controls of the Macro Triggers page and their places. Every label lies
// directly in the trigger frame: the window enables labels frame by frame.
#include "power/macrotriggerspage.h"

#include "ui/controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace macrotriggers;

namespace {

// The margin unit of the page; horizontal spacing and the frame's side margins use twice this.
constexpr int kMargin = 6;

// Columns of the trigger frame, in the order of the heading labels.
enum Column { kCaptionColumn, kNameColumn, kPageColumn, kAddressColumn, kEnableColumn };

// The width of `sample` in the widget's own font plus 14 pixels. Given kNameLength letters 'W',
// the name box gets room for that many of a wide letter.
int widthFor(const QWidget *w, const QString &sample)
{
    return w->fontMetrics().horizontalAdvance(sample) + 14;
}

} // namespace

// The page grid holds the trigger frame in column 0 and the button column in column 1. An empty
// column 2 and row 1 take all spare space, so both stay packed at the top left.
void MacroTriggersPage::buildUi()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setHorizontalSpacing(kMargin * 2);

    fraMacroTrigger =
        makeNamed<QGroupBox>(QStringLiteral("fraMacroTrigger"), QStringLiteral("Macro Trigger Settings"), this);
    QGroupBox *f = fraMacroTrigger;
    // The frame starts disabled, along with every box in it.
    f->setEnabled(false);
    auto *g = new QGridLayout(f);
    g->setContentsMargins(kMargin * 2, kMargin, kMargin * 2, kMargin);
    g->setHorizontalSpacing(kMargin * 2);
    g->setVerticalSpacing(4);

    // The headings run in the order of Column, so heading c sits above column c. The Enable
    // heading is centred like the check boxes below it.
    const char *const headings[5] = {"Macro", "Macro Trigger Name", "Page", "Address", "Enable"};
    for (int c = 0; c < 5; ++c) {
        lblMacro[static_cast<size_t>(c)] =
            makeNamed<QLabel>(QStringLiteral("lblMacro_%1").arg(c), QString::fromLatin1(headings[c]), f);
        g->addWidget(lblMacro[static_cast<size_t>(c)], 0, c, c == kEnableColumn ? Qt::AlignHCenter : Qt::Alignment());
    }
    // The page number travels with the trigger but is not for editing here.
    lblMacro[kPageColumn]->hide();

    for (int k = 0; k < kTriggerCount; ++k) {
        const auto i = static_cast<size_t>(k);
        // Row 0 holds the headings, so trigger k sits on row k + 1. Its caption counts from 1
        // ("Macro 1:" for k = 0), while the object names count from 0.
        const int row = k + 1;
        lblMacroRow[i] =
            makeNamed<QLabel>(QStringLiteral("lblMacroRow_%1").arg(k), QStringLiteral("Macro %1:").arg(k + 1), f);
        txtMTName[i] = makeNamed<QLineEdit>(QStringLiteral("txtMTName_%1").arg(k), f);
        txtMTName[i]->setFixedWidth(widthFor(txtMTName[i], QString(kNameLength, QLatin1Char('W'))));
        // The page box starts at "0" and stays hidden, so its grid column takes no width and its
        // heading is hidden too.
        txtMTPage[i] = makeNamed<QLineEdit>(QStringLiteral("txtMTPage_%1").arg(k), QStringLiteral("0"), f);
        txtMTPage[i]->hide();
        txtMTAddress[i] = makeNamed<QLineEdit>(QStringLiteral("txtMTAddress_%1").arg(k), f);
        // The address box is two wide letters wide, or as wide as its heading if that is wider.
        txtMTAddress[i]->setFixedWidth(
            std::max(widthFor(txtMTAddress[i], QStringLiteral("WW")), lblMacro[kAddressColumn]->sizeHint().width()));
        chkMacro[i] = makeNamed<QCheckBox>(QStringLiteral("chkMacro_%1").arg(k), f);
        chkMacro[i]->setAccessibleName(QStringLiteral("Enable macro %1").arg(k + 1));
        // Every enable box starts disabled.
        chkMacro[i]->setEnabled(false);
        // The caption is the name box's buddy, tying it to that box for focus and accessibility.
        lblMacroRow[i]->setBuddy(txtMTName[i]);
        g->addWidget(lblMacroRow[i], row, kCaptionColumn);
        g->addWidget(txtMTName[i], row, kNameColumn);
        g->addWidget(txtMTPage[i], row, kPageColumn);
        g->addWidget(txtMTAddress[i], row, kAddressColumn);
        g->addWidget(chkMacro[i], row, kEnableColumn, Qt::AlignHCenter);
    }
    grid->addWidget(f, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    auto *buttons = new QVBoxLayout;
    cmdReadMacroTriggers = makeNamed<QPushButton>(QStringLiteral("cmdReadMacroTriggers"),
                                                  QStringLiteral("Read Macro Triggers"), this);
    cmdWriteMacroTriggers = makeNamed<QPushButton>(QStringLiteral("cmdWriteMacroTriggers"),
                                                   QStringLiteral("Write Macro Triggers"), this);
    cmdEditMacro = makeNamed<QPushButton>(QStringLiteral("cmdEditMacro"), QStringLiteral("Edit Macro"), this);
    cmdWriteMacroTriggers->setEnabled(false);
    cmdEditMacro->setEnabled(false);
    // All three buttons share one minimum width, taken from the Write button's size hint plus 24
    // pixels.
    for (QPushButton *b : {cmdReadMacroTriggers, cmdWriteMacroTriggers, cmdEditMacro}) {
        b->setMinimumWidth(cmdWriteMacroTriggers->sizeHint().width() + 24);
        buttons->addWidget(b);
    }
    // The stretch keeps the buttons at the top of their column.
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
}
