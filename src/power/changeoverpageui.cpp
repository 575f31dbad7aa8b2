// The controls of the Changeover Options page and their places. Every label
// lies directly in its frame: the window enables labels frame by frame.
#include "power/changeoverpage.h"

#include "ui/controls.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Width of the help texts of the default inlet; their height follows.
constexpr int kHelpWidth = 430;
// Shared by the Start column and the grid of live rows, so both columns step down by the same
// amount from one option to the next.
constexpr int kOptionSpacing = 2;

// Keeps the live options and their captions level with the startup options
// inside the Start frame, whatever insets the style gives that frame.
class RowAligner : public QObject
{
public:
    // Parented to the follower, so the aligner is deleted together with that option.
    RowAligner(QWidget *reference, QWidget *follower, QSpacerItem *above, QLayout *rows)
        : QObject(follower), m_reference(reference), m_follower(follower), m_above(above), m_rows(rows)
    {
        // The reference's own Move events only report moves inside the Start frame, so the Start
        // frame itself is watched too: moving or resizing it shifts the reference within the
        // follower's container without moving it inside its parent.
        for (QWidget *w : {reference, reference->parentWidget(), follower})
            w->installEventFilter(this);
    }

protected:
    // Only observes: it returns false, so every event still reaches its normal handler.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            align();
        return false;
    }

private:
    void align()
    {
        QWidget *container = m_follower->parentWidget();
        // Both positions are in the follower's container, the Default Inlet frame, which is also
        // an ancestor of the reference. For example, reference at 20 and follower at 14 give a
        // delta of 6.
        const int delta = m_reference->mapTo(container, QPoint()).y() - m_follower->y();
        // The spacer's hinted height is the extra space it currently adds above the first live
        // row.
        const int height = m_above->sizeHint().height();
        // A delta of zero means the rows already line up. The spacer cannot shrink below zero
        // height, so a change that would need a negative height is skipped.
        if (delta == 0 || height + delta < 0)
            return;
        // Continuing the example, a spacer of 0 grows to 6. The relayout moves the follower down
        // to 20, and the Move event that follows finds a delta of 0, so the adjustment stops
        // there.
        m_above->changeSize(0, height + delta, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_rows->invalidate();
    }

    QWidget *m_reference;
    QWidget *m_follower;
    QSpacerItem *m_above;
    QLayout *m_rows;
};

// The order gives the codes: caption k belongs to the options with button id k + 1.
const char *const kInletCaptions[] = {"A sync", "B sync", "No preference", "A non sync", "B non sync"};
// These become labels 6 to 8, stacked under the options in this order.
const char *const kHelpTexts[] = {
    "'A sync' and 'B sync': The unit will change back to the preferred supply when the returning sypply has been "
    "stable for 10 seconds, once the two supplies are phase synchronised or 'running through'.",
    "'A non sync' and 'B non sync': The unit will attempt to do a sync change for 1 minute and then change back to "
    "the preferred supply with a gap created in the supplies. This carries certain risks. To greatly minimise the "
    "chance of arcing, all input and output relays are briefly opened hence a total of twenty relays operate at the "
    "same time.",
    "'No preference': The unit will remain on the selected supply until forced to change to the other supply.",
};

QLineEdit *valueBox(const QString &name, QWidget *parent)
{
    auto *box = makeNamed<QLineEdit>(name, parent);
    // Wide enough for four digits plus a fixed 14 pixel margin.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// A spinner: up raises the box's number.
QScrollBar *spinner(const QString &name, QWidget *parent, int height)
{
    auto *bar = makeNamed<QScrollBar>(name, Qt::Vertical, parent);
    // The range is one byte, 0 to 255.
    bar->setRange(0, 255);
    bar->setPageStep(10);
    bar->setFixedHeight(height);
    return bar;
}

} // namespace

void ChangeoverPage::buildUi()
{
    // Left to right: the options frame above the read button, then the Default Inlet frame, then a
    // stretch that keeps both at the left.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(8);

    auto *left = new QVBoxLayout;
    fraChangeoverOptions = makeNamed<QGroupBox>(QStringLiteral("fraChangeoverOptions"),
                                                QStringLiteral("Changeover Options"), this);
    auto *groups = new QGridLayout(fraChangeoverOptions);
    groups->setContentsMargins(6, 4, 6, 6);
    groups->setHorizontalSpacing(6);
    groups->setVerticalSpacing(6);

    // One value pair per group: the startup box with its spinner, then the
    // live box with its spinner; the measurement below.
    const auto group = [this](const QString &name, const QString &caption) {
        return makeNamed<QGroupBox>(name, caption, fraChangeoverOptions);
    };
    grpOffTimeMain = group(QStringLiteral("grpOffTimeMain"), QStringLiteral("Off Time Main"));
    grpOffTimeBackup = group(QStringLiteral("grpOffTimeBackup"), QStringLiteral("Off Time Backup"));
    grpPhase = group(QStringLiteral("grpPhase"), QStringLiteral("Phase"));
    grpChangeBackDelay = group(QStringLiteral("grpChangeBackDelay"), QStringLiteral("Change Back (multiples of ten seconds)"));
    grpAlarm = group(QStringLiteral("grpAlarm"), QStringLiteral("Default Alarm"));
    // These three arrays run in parallel and are indexed by the same i, 0 to 3.
    QGroupBox *timingGroups[] = {grpOffTimeMain, grpOffTimeBackup, grpPhase, grpChangeBackDelay};
    QLabel **measured[] = {&lblOffTimeMain, &lblOffTimeBackup, &lblPhase, &lblChangeBack};
    const char *const measuredNames[] = {"lblOffTimeMain", "lblOffTimeBackup", "lblPhase", "lblChangeBack"};
    const auto valueRow = [](QLineEdit *box, QScrollBar *bar, QGridLayout *grid, int column) {
        grid->addWidget(box, 0, column, Qt::AlignVCenter);
        grid->addWidget(bar, 0, column + 1, Qt::AlignVCenter);
    };
    // Groups 0 to 3 get a startup pair, a live pair and a measurement label. Group 4, the alarm,
    // only has startup value 4 and no live value. That is why the live arrays hold four entries
    // and are named 3 to 6, which the current() and currentBar() accessors undo by subtracting 3.
    for (int i = 0; i < 5; ++i) {
        QGroupBox *g = i < 4 ? timingGroups[i] : grpAlarm;
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(6, 2, 6, 4);
        grid->setHorizontalSpacing(2);
        grid->setVerticalSpacing(2);
        txtStartup[i] = valueBox(QStringLiteral("txtStartup_%1").arg(i), g);
        // The spinner is at least 30 pixels tall, or as tall as the box if the box is taller.
        const int barHeight = std::max(txtStartup[i]->sizeHint().height(), 30);
        scrStartup[i] = spinner(QStringLiteral("scrStartup_%1").arg(i), g, barHeight);
        valueRow(txtStartup[i], scrStartup[i], grid, 0);
        if (i < 4) {
            // Column 2 stays empty and acts as a 12 pixel gap between the startup pair and the
            // live pair.
            grid->setColumnMinimumWidth(2, 12);
            txtCurrent[i] = valueBox(QStringLiteral("txtCurrent_%1").arg(i + 3), g);
            scrCurrent[i] = spinner(QStringLiteral("scrCurrent_%1").arg(i + 3), g, barHeight);
            valueRow(txtCurrent[i], scrCurrent[i], grid, 3);
            *measured[i] = makeNamed<QLabel>(QString::fromLatin1(measuredNames[i]), QStringLiteral("Measured"), g);
            // The measurement spans all six columns, and column 5 takes the spare width so the
            // pairs stay at the left.
            grid->addWidget(*measured[i], 1, 0, 1, 6);
        } else {
            grid->addWidget(makeNamed<QLabel>(QStringLiteral("lblAlarmHelp"),
                                              QStringLiteral(" 0 for off (faulty), 3 for flash and beep"), g),
                            1, 0, 1, 6);
        }
        grid->setColumnStretch(5, 1);
    }
    // Wide enough for the longest measurement, so the groups never resize.
    lblPhase->setMinimumWidth(lblPhase->fontMetrics().horizontalAdvance(QStringLiteral("Need two supplies to measure")));
    // The phase label keeps the wider of its two longest texts.
    lblPhase->setMinimumWidth(std::max(lblPhase->minimumWidth(),
                                       lblPhase->fontMetrics().horizontalAdvance(QStringLiteral("A/B 255, B/A 255 samples"))));
    for (QLabel *l : {lblOffTimeMain, lblOffTimeBackup})
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("Measured 255 samples")));
    groups->addWidget(grpOffTimeMain, 0, 0);
    groups->addWidget(grpOffTimeBackup, 0, 1);
    groups->addWidget(grpPhase, 1, 0);
    groups->addWidget(grpChangeBackDelay, 1, 1);
    groups->addWidget(grpAlarm, 2, 0, 1, 2);

    auto *saves = new QHBoxLayout;
    // The buttons are created without a parent. Each one is then put in the frame whose values it
    // saves: index 0 here, index 1 in the Default Inlet frame further down.
    for (int index = 0; index < 2; ++index) {
        cmdSaveStartup[index] = makeNamed<QPushButton>(QStringLiteral("cmdSaveStartup_%1").arg(index),
                                                       QStringLiteral("Save as Startup"));
        cmdSaveCurrent[index] = makeNamed<QPushButton>(QStringLiteral("cmdSaveCurrent_%1").arg(index),
                                                       QStringLiteral("Save as Live"));
    }
    cmdSaveStartup[0]->setParent(fraChangeoverOptions);
    cmdSaveCurrent[0]->setParent(fraChangeoverOptions);
    saves->addWidget(cmdSaveStartup[0]);
    saves->addWidget(cmdSaveCurrent[0]);
    saves->addStretch(1);
    groups->addLayout(saves, 3, 0, 1, 2);
    left->addWidget(fraChangeoverOptions);
    left->addStretch(1);
    cmdReadJXVOptions = makeNamed<QPushButton>(QStringLiteral("cmdReadJXVOptions"),
                                               QStringLiteral("Read Changeover Options"), this);
    auto *readRow = new QHBoxLayout;
    readRow->addWidget(cmdReadJXVOptions);
    readRow->addStretch(1);
    left->addLayout(readRow);
    layout->addLayout(left);

    fraDefaultInlet = makeNamed<QGroupBox>(QStringLiteral("fraDefaultInlet"), QStringLiteral("Default Inlet"), this);
    auto *inlet = new QGridLayout(fraDefaultInlet);
    inlet->setContentsMargins(6, 4, 6, 6);
    inlet->setHorizontalSpacing(8);
    inlet->setVerticalSpacing(2);
    // The Start frame, nested inside Default Inlet, holds the startup options. The live options
    // sit beside it, directly in Default Inlet.
    fraDefaultInletStart = makeNamed<QGroupBox>(QStringLiteral("fraDefaultInletStart"), QStringLiteral("Start"),
                                                fraDefaultInlet);
    auto *start = new QVBoxLayout(fraDefaultInletStart);
    start->setContentsMargins(6, 2, 6, 2);
    start->setSpacing(kOptionSpacing);
    // The live options and their captions, row by row beside the Start frame.
    auto *rows = new QGridLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(kOptionSpacing);
    // This spacer sits above the first live row and is grown by RowAligner until that row is level
    // with the first startup option.
    auto *above = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    rows->addItem(above, 0, 0, 1, 2);
    for (int k = 0; k < 5; ++k) {
        optInE2P[k] = makeNamed<QRadioButton>(QStringLiteral("optInE2P_%1").arg(k + 1), fraDefaultInletStart);
        optInLive[k] = makeNamed<QRadioButton>(QStringLiteral("optInLive_%1").arg(k + 1), fraDefaultInlet);
        lblDefaultIn[k] = makeNamed<QLabel>(QStringLiteral("lblDefaultIn_%1").arg(k + 1),
                                            QString::fromLatin1(kInletCaptions[k]), fraDefaultInlet);
        // All three widgets of a row get the same fixed height. With the shared spacing, once the
        // first row is aligned, every row below it is aligned too.
        const int rowHeight = std::max(optInE2P[k]->sizeHint().height(), lblDefaultIn[k]->sizeHint().height());
        for (QWidget *w : std::initializer_list<QWidget *>{optInE2P[k], optInLive[k], lblDefaultIn[k]})
            w->setFixedHeight(rowHeight);
        start->addWidget(optInE2P[k]);
        // Rows start at 1 because row 0 holds the spacer.
        rows->addWidget(optInLive[k], k + 1, 0);
        rows->addWidget(lblDefaultIn[k], k + 1, 1);
        lblDefaultIn[k]->setBuddy(optInLive[k]);
    }
    // The ids 1 to 5 are the option codes. The two groups keep the nested Start options and the
    // live options exclusive separately.
    m_startOptions = new QButtonGroup(fraDefaultInletStart);
    m_liveOptions = new QButtonGroup(fraDefaultInlet);
    for (int k = 0; k < 5; ++k) {
        m_startOptions->addButton(optInE2P[k], k + 1);
        m_liveOptions->addButton(optInLive[k], k + 1);
    }
    // Row 6 takes any extra height below the last option.
    rows->setRowStretch(6, 1);
    rows->setColumnStretch(1, 1);
    new RowAligner(optInE2P[0], optInLive[0], above, rows);
    // Top alignment keeps the Start frame at the top of its cell instead of centring it.
    inlet->addWidget(fraDefaultInletStart, 0, 0, Qt::AlignTop);
    inlet->addLayout(rows, 0, 1, 1, 2);
    inlet->setColumnStretch(2, 1);
    for (int k = 5; k < 8; ++k) {
        lblDefaultIn[k] = makeNamed<QLabel>(QStringLiteral("lblDefaultIn_%1").arg(k + 1),
                                            QString::fromLatin1(kHelpTexts[k - 5]), fraDefaultInlet);
        lblDefaultIn[k]->setWordWrap(true);
        // A fixed size, so the wrapped text always has the lines it needs.
        lblDefaultIn[k]->setFixedSize(kHelpWidth, lblDefaultIn[k]->heightForWidth(kHelpWidth));
        // Help texts 5 to 7 fill rows 1 to 3 under the options row, across all three columns.
        inlet->addWidget(lblDefaultIn[k], k - 4, 0, 1, 3);
    }
    auto *inletSaves = new QHBoxLayout;
    cmdSaveStartup[1]->setParent(fraDefaultInlet);
    cmdSaveCurrent[1]->setParent(fraDefaultInlet);
    inletSaves->addWidget(cmdSaveStartup[1]);
    inletSaves->addWidget(cmdSaveCurrent[1]);
    inletSaves->addStretch(1);
    // The inlet save buttons go in row 4, and row 5 takes the spare height.
    inlet->addLayout(inletSaves, 4, 0, 1, 3);
    inlet->setRowStretch(5, 1);
    layout->addWidget(fraDefaultInlet);
    layout->addStretch(1);

    // The page starts with its saves and both frames disabled.
    setStartupSavesEnabled(false);
    setLiveSavesEnabled(false);
    fraChangeoverOptions->setEnabled(false);
    fraDefaultInlet->setEnabled(false);
}
