// The controls of the macro editing window and their places.
#include "macro/frmscriptedit.h"

#include "macro/unitpicture.h"
#include "ui/colours.h"
#include "ui/controls.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using macro::FusePicture;
using macro::LedPicture;
using macro::OperandSource;
using macro::OutlineShape;

namespace {

// The base spacing unit for the layouts: margins and gaps are multiples of it, e.g. the window's
// outer margins are kMargin * 2 = 8 px.
constexpr int kMargin = 4;
constexpr int kSpacing = 3;

// The face of each outlet's ON button; kOffFace below is the face of its OFF button.
const QColor kOnFace(0, 255, 0);
const QColor kOffFace(255, 128, 128);
// Faces of STANDARD SETTINGS and CLEAR MEMORY respectively.
const QColor kStandardFace(255, 192, 128);
const QColor kClearFace(255, 0, 255);
// Text colours of the list columns: grey for the address, green for the two byte columns, blue for
// the decoded instruction.
const QColor kAddressText(96, 96, 96);
const QColor kByteText(0, 128, 0);
const QColor kCommandText(0, 0, 255);
// kOutline draws each row's outline at width 2; kBlockOutline draws the fuse blocks at width 4.
const QColor kOutline(0, 0, 0);
const QColor kBlockOutline(96, 96, 96);

// The text the list's widest row can show.
const QString kWidestCommand =
    QStringLiteral("Main (A) control inhibit 9 - 14 ( 9 - 10 - 11 - 12 - 13 - 14 - 15 - 16 )");

// Builds the object name of one member of a control array by joining name and index in decimal,
// e.g. indexed("lblDesi", 101 + 2) gives "lblDesi_103".
QString indexed(const char *name, int index)
{
    return QLatin1String(name) + QLatin1Char('_') + QString::number(index);
}

// Sets the Button role for all colour groups at once, so the face colour is the same whether the
// window is active or inactive and whether the button is enabled or disabled.
void setFace(QPushButton *button, const QColor &colour)
{
    QPalette p = button->palette();
    p.setColor(QPalette::All, QPalette::Button, colour);
    button->setPalette(p);
}

// One cell of the list. Plain text keeps instruction text from being read as rich text. The 3 px
// side margins make up for the grid's zero spacing.
QLabel *listLabel(const QString &name, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = makeNamed<QLabel>(name, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setContentsMargins(3, 1, 3, 1);
    setTextColour(label, QPalette::WindowText, colour);
    return label;
}

// Every push button of the window is made here.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = makeNamed<QPushButton>(name, caption, parent);
    // Enter in a box must not press whichever button had the focus last.
    b->setAutoDefault(false);
    return b;
}

// The palette in columns: flow and outlets, GPI 1 and 2, GPI 3 and 4,
// counters and the on/off switch, then the alarm and the supply instructions
// (all but the alarm shown only for a changeover unit). The mask
// instructions sit with the outlet boxes.
const std::array<std::initializer_list<int>, 5> kPaletteColumns = {{
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x51, 0x52, 0x53, 0x54, 0x5D, 0x5E},
    {0x60, 0x61, 0x62, 0x63, 0x64, 0x70, 0x71, 0x72, 0x73, 0x74},
    {0x80, 0x81, 0x82, 0x83, 0x84, 0x90, 0x91, 0x92, 0x93, 0x94},
    {0xA0, 0xA1, 0xA2, 0xB0, 0xB1, 0xB2, 0xD2, 0xD3, 0xD4},
    {0xC6, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC7},
}};
// The latch-on/lock-off mask instructions, placed four per row in this order by buildMaskFrame.
const std::initializer_list<int> kLockButtons = {0x56, 0x55, 0x58, 0x57, 0x5A, 0x59, 0x5C, 0x5B};
// The control-level inhibit instructions, placed three per row by buildMaskFrame.
const std::initializer_list<int> kInhibitButtons = {0xE6, 0xE5, 0xE7, 0xEA, 0xE9, 0xEB};

} // namespace

// The window title that buildUi sets.
const QString frmScriptEdit::kCaption = QStringLiteral("Norvanta Macro Editing");

// Lays the window out top to bottom: the header; the list and entry boxes beside the palette; the
// unit picture; the mask frame; the button row. It then makes the three timers, which it does not
// start.
void frmScriptEdit::buildUi()
{
    setObjectName(QStringLiteral("frmScriptEdit"));
    setWindowTitle(kCaption);

    // Every palette button first, so the columns and the mask frame can
    // take theirs by opcode.
    for (const macro::PaletteEntry &e : macro::paletteEntries()) {
        // The tooltip is "00" for instructions whose second byte is zero and "Second Byte" for the
        // rest. The object name carries the opcode in decimal, e.g. 0x51 gives
        // "cmdInsertCommand_81".
        QPushButton *b = button(indexed("cmdInsertCommand", e.opcode), QString::fromLatin1(e.caption), this);
        b->setToolTip(e.source == OperandSource::Zero ? QStringLiteral("00") : QStringLiteral("Second Byte"));
        // buildPalette and buildMaskFrame fetch buttons from this map by opcode. Every opcode in
        // kPaletteColumns, kLockButtons and kInhibitButtons needs an entry here, since value()
        // gives null for a missing key.
        cmdInsertCommand.insert(e.opcode, b);
    }

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(kMargin * 2, kMargin * 2, kMargin * 2, kMargin * 2);
    top->setSpacing(kMargin * 2);
    top->addWidget(buildHeader());

    auto *middle = new QHBoxLayout;
    middle->setSpacing(kMargin * 3);
    auto *left = new QVBoxLayout;
    left->setSpacing(kMargin);
    left->addWidget(buildList());
    left->addWidget(buildEntry());
    middle->addLayout(left);
    // Aligned to the top, the palette keeps its own height instead of stretching to the height of
    // the list and entry column.
    middle->addWidget(buildPalette(), 0, Qt::AlignTop);
    top->addLayout(middle);

    top->addWidget(buildUnitPicture());

    top->addWidget(buildMaskFrame());
    top->addWidget(buildButtonRow());

    m_timUpdate = makeNamed<QTimer>(QStringLiteral("timUpdate"), this);
    // timUpdate and timTrace both tick every 100 ms once started.
    m_timUpdate->setInterval(100);
    m_timTrace = makeNamed<QTimer>(QStringLiteral("timTrace"), this);
    m_timTrace->setInterval(100);
    m_timUDColour = makeNamed<QTimer>(QStringLiteral("timUDColour"), this);
    m_timUDColour->setInterval(1000);
    // Single shot: timUDColour fires once, 1000 ms after each start.
    m_timUDColour->setSingleShot(true);
}

QWidget *frmScriptEdit::buildHeader()
{
    auto *w = new QWidget(this);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    // Both titles share a bold font at 1.3 times the window font's point size.
    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    // "Unit Name" and "Unit Location" are placeholder texts shown until the titles are set.
    lblTitle2 = makeNamed<QLabel>(QStringLiteral("lblTitle2"), QStringLiteral("Unit Name"), w);
    lblTitle = makeNamed<QLabel>(QStringLiteral("lblTitle"), QStringLiteral("Unit Location"), w);
    for (QLabel *l : {lblTitle2, lblTitle}) {
        l->setTextFormat(Qt::PlainText);
        l->setFont(big);
    }
    row->addWidget(lblTitle2);
    row->addSpacing(kMargin * 6);
    row->addWidget(lblTitle);
    row->addStretch(1);
    lblTopStatus = makeNamed<QLabel>(QStringLiteral("lblTopStatus"), w);
    lblTopStatus->setTextFormat(Qt::PlainText);
    lblTopStatus->setFrameShape(QFrame::StyledPanel);
    lblTopStatus->setFrameShadow(QFrame::Sunken);
    // The status label is kept wide enough for its longest progress text plus 16 px. The stretch
    // before it pins it to the right, so the header does not shift as the percentage changes.
    lblTopStatus->setMinimumWidth(lblTopStatus->fontMetrics().horizontalAdvance(
                                      QStringLiteral("Downloading unit macro program 100%"))
                                  + 16);
    row->addWidget(lblTopStatus);
    return w;
}

// Sixteen rows of four labels each: the address and the two bytes in the system fixed-pitch font,
// so the hex digits line up, and the instruction text in the window font.
QWidget *frmScriptEdit::buildList()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("fraList"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setBackgroundRole(QPalette::Base);
    panel->setAutoFillBackground(true);
    auto *g = new QGridLayout(panel);
    // No right margin, so the scroll bar meets the frame's edge.
    g->setContentsMargins(2, 2, 0, 2);
    g->setHorizontalSpacing(0);
    g->setVerticalSpacing(0);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 0; i < kRows; ++i) {
        lblMem[i] = listLabel(indexed("lblMem", i), fixed, kAddressText, panel);
        lblMem1[i] = listLabel(indexed("lblMem1", i), fixed, kByteText, panel);
        lblMem2[i] = listLabel(indexed("lblMem2", i), fixed, kByteText, panel);
        lblCommand[i] = listLabel(indexed("lblCommand", i), font(), kCommandText, panel);
        // The pointing-hand cursor marks the instruction text as something to click; the header
        // gives lblCommand_Click a row index.
        lblCommand[i]->setCursor(Qt::PointingHandCursor);
        g->addWidget(lblMem[i], i, 0);
        g->addWidget(lblMem1[i], i, 1);
        g->addWidget(lblMem2[i], i, 2);
        g->addWidget(lblCommand[i], i, 3);
    }
    // The outlines lie over their rows and let clicks through to them.
    for (int i = 0; i < kRows; ++i) {
        shpOutline[i] = new OutlineShape(kOutline, 2, panel);
        shpOutline[i]->setObjectName(indexed("shpOutline", i));
        // Each outline spans all four columns of its row.
        g->addWidget(shpOutline[i], i, 0, 1, 4);
    }
    // Room for the widest instruction text, so the list never changes width.
    g->setColumnMinimumWidth(3, lblCommand[0]->fontMetrics().horizontalAdvance(kWidestCommand) + 8);
    g->setColumnStretch(3, 1);

    scrListScroll = makeNamed<QScrollBar>(QStringLiteral("scrListScroll"), Qt::Vertical, panel);
    // The scroll range covers the program lines only; one page step moves a whole screen of kRows
    // = 16 rows.
    scrListScroll->setRange(macro::MacroMemory::kFirstProgramLine, macro::MacroMemory::kLastProgramLine);
    scrListScroll->setPageStep(16);
    scrListScroll->setSingleStep(1);
    scrListScroll->setValue(macro::MacroMemory::kFirstProgramLine);
    // The scroll bar spans all sixteen rows in a fifth column.
    g->addWidget(scrListScroll, 0, 4, kRows, 1);
    return panel;
}

// Builds the three check boxes across the top, then two rows for the second byte: hex, and time
// with a "Secs" label. The OK buttons share column 3, and the stretch in column 4 keeps everything
// to the left.
QWidget *frmScriptEdit::buildEntry()
{
    auto *w = new QWidget(this);
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(kMargin * 2);
    g->setVerticalSpacing(kSpacing);

    chkTrace = makeNamed<QCheckBox>(QStringLiteral("chkTrace"), QStringLiteral("Trace"), w);
    chkWait = makeNamed<QCheckBox>(QStringLiteral("chkWait"), QStringLiteral("Always wait"), w);
    chkAutoIncrement = makeNamed<QCheckBox>(QStringLiteral("chkAutoIncrement"), QStringLiteral("Auto increment"), w);
    auto *checks = new QHBoxLayout;
    checks->setSpacing(kMargin * 4);
    for (QCheckBox *c : {chkTrace, chkWait, chkAutoIncrement})
        checks->addWidget(c);
    checks->addStretch(1);
    g->addLayout(checks, 0, 0, 1, 5);

    txtSecondByteHex = makeNamed<QLineEdit>(QStringLiteral("txtSecondByteHex"), QStringLiteral("00"), w);
    txtSecondByteTime = makeNamed<QLineEdit>(QStringLiteral("txtSecondByteTime"), QStringLiteral("0.0"), w);
    for (QLineEdit *box : {txtSecondByteHex, txtSecondByteTime}) {
        // The two boxes get one fixed width, taken from a seven-character sample, so neither
        // widens when the grid stretches.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("6300.00")) + 16);
        setTextColour(box, QPalette::Text, StateColour::Black);
    }
    cmdSecondByteHexOK = button(QStringLiteral("cmdSecondByteHexOK"), QStringLiteral("OK"), w);
    cmdSecondByteTimeOK = button(QStringLiteral("cmdSecondByteTimeOK"), QStringLiteral("OK"), w);

    g->addWidget(makeNamed<QLabel>(QStringLiteral("lblSecondByteHex"), QStringLiteral("Second Byte Hex"), w), 1, 0);
    g->addWidget(txtSecondByteHex, 1, 1);
    g->addWidget(cmdSecondByteHexOK, 1, 3);
    g->addWidget(makeNamed<QLabel>(QStringLiteral("lblSecondByteTime"), QStringLiteral("Second Byte As Time"), w), 2,
                 0);
    g->addWidget(txtSecondByteTime, 2, 1);
    g->addWidget(makeNamed<QLabel>(QStringLiteral("lblSecs"), QStringLiteral("Secs"), w), 2, 2);
    g->addWidget(cmdSecondByteTimeOK, 2, 3);
    g->setColumnStretch(4, 1);
    return w;
}

// Each entry of kPaletteColumns becomes a grid column, with its buttons stacked from row 0 in the
// listed order; e.g. opcode 0x51 sits in column 0, row 5.
QWidget *frmScriptEdit::buildPalette()
{
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("fraPalette"));
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(kSpacing);
    g->setVerticalSpacing(kSpacing);
    for (int column = 0; column < int(kPaletteColumns.size()); ++column) {
        int row = 0;
        for (int opcode : kPaletteColumns[size_t(column)])
            g->addWidget(cmdInsertCommand.value(opcode), row++, column);
    }
    return w;
}

// A grid of seven rows, named by Row, with one column per position. The lambda leaves column 14
// empty as a gap of at least 16 px, so outlets 0–13 use columns 0–13 and the two inlets use
// columns 15 and 16.
QWidget *frmScriptEdit::buildUnitPicture()
{
    auto *w = new QFrame(this);
    w->setObjectName(QStringLiteral("fraUnit"));
    w->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(w);
    g->setContentsMargins(kMargin * 2, kMargin, kMargin * 2, kMargin);
    g->setHorizontalSpacing(kSpacing);
    g->setVerticalSpacing(2);

    enum Row { Upper, Lower, Fuse, Led, Number, On, Off };
    // A gap between the outlets and the inlets.
    auto column = [](int position) { return position < kOutlets ? position : position + 1; };
    g->setColumnMinimumWidth(kOutlets, kMargin * 4);

    // The blocks first, so the fuses are drawn over them.
    for (int k = 0; k < 2; ++k) {
        imgFuse7Block[k] = new OutlineShape(kBlockOutline, 4, w);
        imgFuse7Block[k]->setObjectName(indexed("imgFuse7Block", k));
        // Block 0 covers columns 0–6 (outlets 1–7) and block 1 covers columns 7–13 (outlets 8–14).
        g->addWidget(imgFuse7Block[k], Fuse, 7 * k, 1, 7);
    }
    imgFuse2Block = new OutlineShape(kBlockOutline, 4, w);
    imgFuse2Block->setObjectName(QStringLiteral("imgFuse2Block"));
    // The inlet block spans columns 15 and 16.
    g->addWidget(imgFuse2Block, Fuse, column(kOutlets), 1, 2);
    g->setRowMinimumHeight(Fuse, 36);

    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    // Every position column is kept at least as wide as eight digits in the small font, plus 4 px.
    const int nameWidth = QFontMetrics(small).horizontalAdvance(QStringLiteral("00000000")) + 4;
    for (int j = 0; j < kPositions; ++j) {
        const int c = column(j);
        // The designation labels are named from 101 and 201 upward; position 0 gives lblDesi_101
        // and lblDesi_201, position 15 gives lblDesi_116 and lblDesi_216. "X" is their text until
        // set.
        lblDesiUpper[j] = makeNamed<QLabel>(indexed("lblDesi", 101 + j), QStringLiteral("X"), w);
        lblDesiLower[j] = makeNamed<QLabel>(indexed("lblDesi", 201 + j), QStringLiteral("X"), w);
        for (QLabel *l : {lblDesiUpper[j], lblDesiLower[j]}) {
            l->setTextFormat(Qt::PlainText);
            l->setFont(small);
            l->setAlignment(Qt::AlignCenter);
        }
        g->addWidget(lblDesiUpper[j], Upper, c);
        g->addWidget(lblDesiLower[j], Lower, c);

        imgFuse[j] = new FusePicture(w);
        imgFuse[j]->setObjectName(indexed("imgFuse", j));
        g->addWidget(imgFuse[j], Fuse, c, Qt::AlignCenter);
        pbLED[j] = new LedPicture(w);
        pbLED[j]->setObjectName(indexed("pbLED", j));
        g->addWidget(pbLED[j], Led, c, Qt::AlignCenter);

        // Outlets are numbered 1 to 14; positions 14 and 15 are labelled A and B.
        const QString number = j < kOutlets ? QString::number(j + 1) : QString::fromLatin1(j == kOutlets ? "A" : "B");
        lblFuseNo[j] = makeNamed<QLabel>(indexed("lblFuseNo", j), number, w);
        lblFuseNo[j]->setAlignment(Qt::AlignCenter);
        g->addWidget(lblFuseNo[j], Number, c);

        // Only outlets get ON and OFF buttons; the two inlet columns have none in those rows.
        if (j < kOutlets) {
            cmdOn[j] = button(indexed("cmdOn", j), QStringLiteral("ON"), w);
            cmdOff[j] = button(indexed("cmdOff", j), QStringLiteral("OFF"), w);
            setFace(cmdOn[j], kOnFace);
            setFace(cmdOff[j], kOffFace);
            for (QPushButton *b : {cmdOn[j], cmdOff[j]}) {
                b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("OFF")) + 14);
                // With the Ignored horizontal policy, the button takes the column's width instead
                // of setting it, but never goes below the width of "OFF" plus 14 px.
                b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            }
            g->addWidget(cmdOn[j], On, c);
            g->addWidget(cmdOff[j], Off, c);
        }
    }
    // The A and B labels and position 15's two designation labels start hidden. A hidden widget
    // takes no room in a grid, so the column widths set below hold the layout.
    for (QWidget *hidden : {static_cast<QWidget *>(lblFuseNo[14]), static_cast<QWidget *>(lblFuseNo[15]),
                            static_cast<QWidget *>(lblDesiUpper[15]), static_cast<QWidget *>(lblDesiLower[15])})
        hidden->setVisible(false);
    // Hidden items keep their places.
    for (int j = 0; j < kPositions; ++j)
        g->setColumnMinimumWidth(column(j), nameWidth);
    return w;
}

// The left part holds outlet numbers, check boxes, the two hex boxes and the lock buttons, in grid
// rows 0 to 3. The right part holds the mask instruction buttons taken from cmdInsertCommand.
QGroupBox *frmScriptEdit::buildMaskFrame()
{
    auto *f = makeNamed<QGroupBox>(QStringLiteral("fraOutletMask"), QStringLiteral("Control Level / Latch On / Lock Off"),
                                   this);
    auto *outer = new QHBoxLayout(f);
    outer->setContentsMargins(kMargin * 2, kMargin, kMargin * 2, kMargin * 2);
    outer->setSpacing(kMargin * 4);

    // The fourteen outlet boxes under their numbers, the two mask boxes and
    // the lock buttons beneath.
    auto *boxes = new QGridLayout;
    boxes->setHorizontalSpacing(2);
    boxes->setVerticalSpacing(kSpacing);
    for (int n = 0; n < kOutlets; ++n) {
        auto *number = makeNamed<QLabel>(indexed("Label1", n), QString::number(n + 1), f);
        number->setAlignment(Qt::AlignCenter);
        boxes->addWidget(number, 0, n);
        const bool first = n < 8;
        // Outlets 1–8 take bits 1 to 128 in group 1 and outlets 9–14 take bits 1 to 32 in group 2.
        // E.g. n = 10 (outlet 11) gives bit 1 << 2 = 4 and the name chkOutGroup2_4.
        const int bit = 1 << (first ? n : n - 8);
        auto *box = makeNamed<QCheckBox>(indexed(first ? "chkOutGroup1" : "chkOutGroup2", bit), f);
        box->setAccessibleName(QStringLiteral("Outlet %1").arg(n + 1));
        (first ? chkOutGroup1 : chkOutGroup2).insert(bit, box);
        boxes->addWidget(box, 1, n, Qt::AlignCenter);
    }
    txtGroup1 = makeNamed<QLineEdit>(QStringLiteral("txtGroup1"), QStringLiteral("00"), f);
    txtGroup2 = makeNamed<QLineEdit>(QStringLiteral("txtGroup2"), QStringLiteral("00"), f);
    auto *hexRow = new QHBoxLayout;
    hexRow->setSpacing(kMargin);
    hexRow->addWidget(makeNamed<QLabel>(QStringLiteral("lblGroup1"), QStringLiteral("Hex for outlets 1 - 8"), f));
    hexRow->addWidget(txtGroup1);
    hexRow->addSpacing(kMargin * 3);
    hexRow->addWidget(makeNamed<QLabel>(QStringLiteral("lblGroup2"), QStringLiteral("Hex for outlets 9 - 14"), f));
    hexRow->addWidget(txtGroup2);
    hexRow->addStretch(1);
    for (QLineEdit *box : {txtGroup1, txtGroup2})
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 14);
    boxes->addLayout(hexRow, 2, 0, 1, kOutlets);
    cmdReadLocks = button(QStringLiteral("cmdReadLocks"), QStringLiteral("READ LOCKS"), f);
    cmdClearLocks = button(QStringLiteral("cmdClearLocks"), QStringLiteral("CLEAR LOCKS"), f);
    // Both lock buttons start disabled.
    cmdReadLocks->setEnabled(false);
    cmdClearLocks->setEnabled(false);
    auto *lockRow = new QHBoxLayout;
    lockRow->setSpacing(kMargin * 2);
    lockRow->addWidget(cmdReadLocks);
    lockRow->addWidget(cmdClearLocks);
    lockRow->addStretch(1);
    boxes->addLayout(lockRow, 3, 0, 1, kOutlets);
    // The stretch in row 4 keeps rows 0 to 3 packed at the top of the frame.
    boxes->setRowStretch(4, 1);
    outer->addLayout(boxes);

    // The mask instructions, by the kind of mask they set.
    auto *masks = new QGridLayout;
    masks->setHorizontalSpacing(kSpacing);
    masks->setVerticalSpacing(kSpacing);
    masks->addWidget(makeNamed<QLabel>(QStringLiteral("lblLatchOnLockOff"), QStringLiteral("Latch On Lock Off"), f), 0,
                     0, 1, 4);
    int i = 0;
    for (int opcode : kLockButtons) {
        // Four per row from grid row 1: the first four buttons fill row 1, and e.g. 0x5A (i = 4)
        // opens row 2 at column 0.
        masks->addWidget(cmdInsertCommand.value(opcode), 1 + i / 4, i % 4);
        ++i;
    }
    masks->addWidget(
        makeNamed<QLabel>(QStringLiteral("lblControlLevelInhibit"), QStringLiteral("Control Level Inhibit"), f), 3, 0,
        1, 4);
    i = 0;
    for (int opcode : kInhibitButtons) {
        // Three per row from grid row 4, below the heading in row 3: e.g. 0xEA (i = 3) opens row 5
        // at column 0.
        masks->addWidget(cmdInsertCommand.value(opcode), 4 + i / 3, i % 3);
        ++i;
    }
    // Stretch factor 1 gives the mask buttons the frame's spare width.
    outer->addLayout(masks, 1);
    return f;
}

QWidget *frmScriptEdit::buildButtonRow()
{
    auto *w = new QWidget(this);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing * 2);

    cmdDownload = button(QStringLiteral("cmdDownload"), QStringLiteral("DOWNLOAD"), w);
    cmdUpload = button(QStringLiteral("cmdUpload"), QStringLiteral("UPLOAD"), w);
    cmdLoadFile = button(QStringLiteral("cmdLoadFile"), QStringLiteral("LOAD FILE"), w);
    cmdSaveFile = button(QStringLiteral("cmdSaveFile"), QStringLiteral("SAVE FILE"), w);
    cmdBasicSettings = button(QStringLiteral("cmdBasicSettings"), QStringLiteral("STANDARD SETTINGS"), w);
    cmdClearMem = button(QStringLiteral("cmdClearMem"), QStringLiteral("CLEAR MEMORY"), w);
    setFace(cmdBasicSettings, kStandardFace);
    setFace(cmdClearMem, kClearFace);
    cmdGoTo = button(QStringLiteral("cmdGoTo"), QStringLiteral("GOTO"), w);
    // GOTO starts disabled. Its box starts at "10", the lowest value txtGoTo_LostFocus accepts.
    cmdGoTo->setEnabled(false);
    txtGoTo = makeNamed<QLineEdit>(QStringLiteral("txtGoTo"), QStringLiteral("10"), w);
    txtGoTo->setFixedWidth(txtGoTo->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 14);
    setTextColour(txtGoTo, QPalette::Text, StateColour::Black);
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("EXIT"), w);
    cmdGetStatus = button(QStringLiteral("cmdGetStatus"), QStringLiteral("Get Status"), w);
    // Get Status sits in the row but hidden, so it takes no space there.
    cmdGetStatus->setVisible(false);

    // Transfers and files, the two whole-program buttons, the go-to, EXIT.
    for (QPushButton *b : {cmdDownload, cmdUpload, cmdLoadFile, cmdSaveFile})
        row->addWidget(b);
    row->addSpacing(kMargin * 6);
    row->addWidget(cmdBasicSettings);
    row->addWidget(cmdClearMem);
    row->addSpacing(kMargin * 6);
    row->addWidget(txtGoTo);
    row->addWidget(cmdGoTo);
    row->addWidget(cmdGetStatus);
    row->addStretch(1);
    // After the stretch, EXIT sits alone at the right end of the row.
    row->addWidget(cmdExit);
    return w;
}
