/*
 * Shows and edits the privilege bytes of the three control ports on the relay and display
 * processors as a grid of check boxes, read and written over the unit link in transactions. A read
 * walks relay, then display, in read order, storing each reply in m_reported and loading it into
 * the boxes. Only a read that completes sets m_writeArmed, which enables the write button. A write
 * is refused unless writing is armed and the connected port still equals m_readOwn. It sends the
 * codec's write plan from a snapshot of the boxes, and once it completes everything is read again.
 * Disconnecting drops the reported bytes and disarms writing.
 */
#include "settings/privilegespage.h"

#include "link/prompts.h"
#include "link/unitlink.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/pagehost.h"
#include "ui/transaction.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using priv::Processor;

namespace {

// Relay comes first, so an index here matches processorIndex, and the read passes run in this
// order.
constexpr std::array<Processor, 2> kProcessors = {Processor::Relay, Processor::Display};
const QString kFrame = QStringLiteral("fraTcpControlSettings");
const QString kTitle = QStringLiteral("TCP Port Privileges");

int pi(Processor p)
{
    return priv::processorIndex(p);
}

} // namespace

PrivilegesPage::PrivilegesPage(PageHost &host, QWidget *parent) : Page(host, parent)
{
    // Must come first: it creates every box and button connected below.
    buildUi();
    for (Processor processor : kProcessors)
        for (int port = 1; port <= priv::kPortCount; ++port)
            for (int bit = 0; bit < priv::kBitCount; ++bit) {
                QCheckBox *b = box(processor, port, bit);
                // Every toggle refreshes all the computed byte labels, whether it comes from the
                // user, a read or a clear.
                connect(b, &QCheckBox::toggled, this, &PrivilegesPage::chkPriv_Click);
                // Bits 1 and 2 are read other and write other. The clicked signal fires only on
                // user input, not on setChecked, so loads and clears never reach the rule.
                if (bit == 1 || bit == 2)
                    connect(b, &QCheckBox::clicked, this,
                            [this, processor, port] { readOtherFollowsWriteOther(processor, port); });
            }
    connect(cmdReadTCPPortPriv, &QPushButton::clicked, this, &PrivilegesPage::cmdReadTCPPortPriv_Click);
    connect(cmdWriteTCPPortPriv, &QPushButton::clicked, this, &PrivilegesPage::cmdWriteTCPPortPriv_Click);
}

QStringList PrivilegesPage::framesToEnable() const
{
    // Before login no frame is offered for enabling.
    if (!host().LoggedIn())
        return {};
    return {kFrame};
}

QCheckBox *PrivilegesPage::box(Processor processor, int port, int bit) const
{
    // Port is 1-based and bit is 0..7; nothing checks the range.
    return chkPriv[pi(processor)][port - 1][bit];
}

quint8 PrivilegesPage::boxBits(Processor processor, int port) const
{
    // Box n ticked sets bit n: ticking boxes 0 and 2 gives 0x05, shown as " 5".
    quint8 bits = 0;
    for (int bit = 0; bit < priv::kBitCount; ++bit)
        if (box(processor, port, bit)->isChecked())
            bits |= static_cast<quint8>(1u << bit);
    return bits;
}

QLabel *PrivilegesPage::computedLabel(Processor processor, int port) const
{
    return lblComputed[pi(processor)][port - 1];
}

QLabel *PrivilegesPage::readLabel(Processor processor, int port) const
{
    return lblRead[pi(processor)][port - 1];
}

// ---- Boxes --------------------------------------------------------------------

void PrivilegesPage::chkPriv_Click()
{
    // Every group is recomputed whichever box changed, so a hidden group's label reads " 0".
    for (Processor processor : kProcessors)
        for (int port = 1; port <= priv::kPortCount; ++port)
            computedLabel(processor, port)->setText(priv::byteCaption(boxBits(processor, port)));
}

void PrivilegesPage::readOtherFollowsWriteOther(Processor processor, int port)
{
    // Only the user's own click on a group's "read other" or "write other"
    // applies the rule, and only to that group: a read loading its bytes, a
    // clear, or a click elsewhere never adds a bit to a byte the unit holds.
    const quint8 bits = boxBits(processor, port);
    // A difference means write other is ticked without read other while writing is armed. Ticking
    // box 1 emits toggled but not clicked, so this handler is not entered again.
    if (priv::withReadOther(bits, m_writeArmed) != bits)
        box(processor, port, 1)->setChecked(true);
}

void PrivilegesPage::ClearPriviledges()
{
    // Unticking goes through setChecked, so the computed labels follow but the read-other rule
    // does not run.
    for (Processor processor : kProcessors)
        for (int port = 1; port <= priv::kPortCount; ++port)
            for (int bit = 0; bit < priv::kBitCount; ++bit)
                box(processor, port, bit)->setChecked(false);
}

void PrivilegesPage::clearFields()
{
    // m_reported is kept. The next read's start step clears it.
    ClearPriviledges();
    m_writeArmed = false;
    cmdWriteTCPPortPriv->setEnabled(false);
    for (Processor processor : kProcessors)
        for (int port = 1; port <= priv::kPortCount; ++port)
            readLabel(processor, port)->setText(priv::kNotRead);
}

void PrivilegesPage::onDisconnect()
{
    m_writeArmed = false;
    // The reported bytes belong to the old connection and hold no rights on a new one.
    m_reported = {};
    cmdWriteTCPPortPriv->setEnabled(false);
    // A transaction cut off by the disconnect left the read button locked.
    cmdReadTCPPortPriv->setEnabled(true);
    // The frame stays disabled until the frame is enabled again, as at the end of a read.
    fraTcpControlSettings->setEnabled(false);
}

// ---- Transactions -------------------------------------------------------------

bool PrivilegesPage::refuseWithoutPort(int own, const QString &action)
{
    // Returns true only after it has warned the user, and the caller then stops.
    if (priv::isPort(own))
        return false;
    // The grid has boxes only for ports A, B and C: with no own port there
    // is no order to read in and no rights to write by.
    host().prompts().message(QStringLiteral("The port of this connection is none of the unit's control ports A, B "
                                            "and C, so the privileges cannot be %1. Connect through one of the "
                                            "control ports shown on the Network Settings tab.")
                                 .arg(action),
                             kTitle, Prompts::Icon::Warning);
    return true;
}

void PrivilegesPage::lockButtons()
{
    cmdReadTCPPortPriv->setEnabled(false);
    cmdWriteTCPPortPriv->setEnabled(false);
}

void PrivilegesPage::unlockButtons()
{
    cmdReadTCPPortPriv->setEnabled(true);
    // Writing stays disabled unless the last read completed.
    cmdWriteTCPPortPriv->setEnabled(m_writeArmed);
}

void PrivilegesPage::cmdReadTCPPortPriv_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmdReadTCPPortPriv_Click(); });
    if (!turn)
        return;
    // The port is taken when the click actually runs, and it sets both the read order and the
    // rights.
    const int own = host().ConnectedPort();
    if (refuseWithoutPort(own, QStringLiteral("read")))
        return;
    readAll(own);
}

Outcome PrivilegesPage::readAll(int own)
{
    UnitLink &link = host().link();
    const std::array<int, priv::kPortCount> order = priv::readOrder(own);
    // pass indexes kProcessors, position is the next entry of order, and port is the record last
    // requested, which onReply reads back. Own B gives the order B, C, A.
    int pass = 0;
    int position = 0;
    int port = 0;

    // Asked for once the reply before it is shown, so the own port's bits
    // decide whether the other ports are read.
    const Plan plan = [&](int) -> std::optional<Command> {
        // Each call advances to the next record worth reading. At position 3 the plan moves to the
        // next pass, and after the display pass it ends with nullopt.
        while (pass < 2) {
            if (position == priv::kPortCount) {
                ++pass;
                position = 0;
                continue;
            }
            const Processor processor = kProcessors[static_cast<size_t>(pass)];
            port = order[static_cast<size_t>(position++)];
            // The own port is first in the order, so ownBits already holds its reply when the
            // other ports come up, unless that reply never arrived.
            const std::optional<quint8> ownBits = m_reported[pi(processor)][own - 1];
            // Own A on the relay reporting 0x04 while armed: withReadOther adds read other, so B
            // and C are read. Reporting 0x00, they are hidden instead.
            if (port == own || (ownBits && priv::othersReadable(*ownBits, m_writeArmed))) {
                const quint8 address =
                    processor == Processor::Relay ? static_cast<quint8>(link.RelayAddress) : link.DisplayAddress;
                // Only the own port's request, the first of each pass, carries a progress text;
                // the others send an empty one.
                const QString progress = port != own            ? QString()
                                         : processor == Processor::Relay ? priv::kReadingRelayText
                                                                         : priv::kReadingDisplayText;
                return Command{progress, priv::readPayload(address, port), 1};
            }
            // An unread group is unticked and hidden, so no stale bits are shown. writePlan also
            // skips it, since nothing is reported for it.
            hideGroup(processor, port);
        }
        return std::nullopt;
    };
    const ReplyHandler onReply = [&](int, const QByteArray &data) {
        // pass and port still name the request just sent. Byte 0 is the privilege bits; the second
        // byte is ignored.
        showRecord(kProcessors[static_cast<size_t>(pass)], port, own, fields::byteAt(data, 0));
        return true;
    };
    return runTransaction(host(), plan, onReply,
                          {[this, own] {
                               lockButtons();
                               host().setMemoryStatus(priv::kReadingRelayText);
                               // Only this read's replies count as reported. m_readOwn records the
                               // port that a later write must still be connected through.
                               m_reported = {};
                               m_readOwn = own;
                               for (Processor processor : kProcessors)
                                   for (int p = 1; p <= priv::kPortCount; ++p)
                                       readLabel(processor, p)->setText(priv::kNotRead);
                           },
                           [this](const Outcome &outcome) {
                               // Only a complete read arms writing, because the write plan needs
                               // every readable record.
                               if (outcome.completed()) {
                                   host().setMemoryStatus(priv::kReadCompleteText);
                                   m_writeArmed = true;
                               } else {
                                   // What this read did not reach may no longer be what the unit
                                   // holds: it goes, and nothing is written until a read completes.
                                   m_writeArmed = false;
                                   for (Processor processor : kProcessors)
                                       for (int p = 1; p <= priv::kPortCount; ++p)
                                           if (!m_reported[pi(processor)][p - 1])
                                               hideGroup(processor, p);
                               }
                               host().EnableLabels(kFrame);
                               unlockButtons();
                           }});
}

void PrivilegesPage::showRecord(Processor processor, int port, int own, quint8 bits)
{
    m_reported[pi(processor)][port - 1] = bits;
    readLabel(processor, port)->setText(priv::byteCaption(bits));
    // The rights are those the unit reported for the own port, which for
    // the own port itself is this record.
    const quint8 ownBits = m_reported[pi(processor)][own - 1].value_or(0);
    const bool editable = priv::mayWrite(own, port, ownBits);
    for (int bit = 0; bit < priv::kBitCount; ++bit) {
        QCheckBox *b = box(processor, port, bit);
        // setChecked emits toggled, so the computed byte follows. It does not emit clicked, so no
        // read-other bit is added.
        b->setChecked((bits >> bit) & 1u);
        b->setVisible(true);
        // Own B reporting 0x04 enables groups A and C and leaves B disabled.
        b->setEnabled(editable);
    }
}

void PrivilegesPage::hideGroup(Processor processor, int port)
{
    for (int bit = 0; bit < priv::kBitCount; ++bit) {
        QCheckBox *b = box(processor, port, bit);
        b->setChecked(false);
        b->setVisible(false);
    }
    // Boxes that were unticked already ran no handler: the byte shows 0 all the same.
    chkPriv_Click();
}

void PrivilegesPage::cmdWriteTCPPortPriv_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmdWriteTCPPortPriv_Click(); }, cmdWriteTCPPortPriv->text());
    if (!turn)
        return;
    UnitLink &link = host().link();
    // Checked before the armed state, so a connection on no control port gets the port message.
    if (refuseWithoutPort(host().ConnectedPort(), QStringLiteral("written")))
        return;
    // A click that waited in line may come after a read that failed.
    if (!m_writeArmed) {
        refuseWrite(QStringLiteral("The TCP port privileges have not been read completely on this connection, "
                                   "so nothing was written. Read them, then write."),
                    priv::kWriteRefusedUnreadText);
        return;
    }
    // The rights and the own port are those of the read the boxes show. Once
    // a network read has found the connection on another control port, this
    // port's rights are unknown.
    const int own = m_readOwn;
    if (host().ConnectedPort() != own) {
        refuseWrite(QStringLiteral("The privileges were read through control port %1, but the network settings "
                                   "read since found the connection on control port %2. Nothing was written. "
                                   "Read the TCP port privileges again.")
                        .arg(priv::portLetter(own), priv::portLetter(host().ConnectedPort())),
                    priv::kWriteRefusedPortText);
        return;
    }

    // Taken now: boxes clicked while the write runs belong to the next one.
    priv::Grid<quint8> edited{};
    for (Processor processor : kProcessors)
        for (int port = 1; port <= priv::kPortCount; ++port)
            edited[pi(processor)][port - 1] = boxBits(processor, port);
    QList<Command> commands;
    std::optional<Processor> pass;
    // Steps come relay first, then display. pass remembers the previous step's processor, so only
    // the first step of each processor carries a progress text.
    for (const priv::WriteStep &step : priv::writePlan(own, m_reported, edited)) {
        const quint8 address =
            step.processor == Processor::Relay ? static_cast<quint8>(link.RelayAddress) : link.DisplayAddress;
        QString progress;
        if (pass != step.processor)
            progress = step.processor == Processor::Relay ? priv::kWritingRelayText : priv::kWritingDisplayText;
        pass = step.processor;
        // Each command writes one two-byte record of the bits followed by the fixed second byte.
        commands.append({progress, priv::writePayload(address, step.port, step.bits)});
    }

    const Outcome outcome = runTransaction(host(), planOf(commands), {},
                                           {[this] {
                                                lockButtons();
                                                host().setMemoryStatus(priv::kWritingRelayText);
                                            },
                                            [this](const Outcome &result) {
                                                // A failed write leaves m_writeArmed as it was, so
                                                // the boxes can be written again without reading
                                                // first.
                                                if (result.completed())
                                                    host().setMemoryStatus(priv::kWriteCompleteText);
                                                unlockButtons();
                                            }});
    // The page shows what the unit now holds, read through the same port
    // before anything else takes the link.
    if (outcome.completed())
        readAll(own);
}

void PrivilegesPage::refuseWrite(const QString &text, const QString &status)
{
    host().setMemoryStatus(status);
    host().prompts().message(text, kTitle, Prompts::Icon::Warning);
}

// ---- Layout -------------------------------------------------------------------

void PrivilegesPage::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildGrid(), 0, Qt::AlignLeft);

    auto *buttons = new QHBoxLayout;
    cmdReadTCPPortPriv = makeNamed<QPushButton>(QStringLiteral("cmdReadTCPPortPriv"),
                                                QStringLiteral("Read TCP Port Privileges"), this);
    cmdWriteTCPPortPriv = makeNamed<QPushButton>(QStringLiteral("cmdWriteTCPPortPriv"),
                                                 QStringLiteral("Write TCP Port Privileges"), this);
    // Disabled until a read completes and arms writing.
    cmdWriteTCPPortPriv->setEnabled(false);
    buttons->addWidget(cmdReadTCPPortPriv);
    buttons->addWidget(cmdWriteTCPPortPriv);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

// Relay columns on the left, display columns on the right: the processor's
// heading, the port letters, the bytes last read, one row per bit (bit 0 at
// the top), the bytes the boxes make. Every label lies directly in the
// frame, which enables them as one.
QGroupBox *PrivilegesPage::buildGrid()
{
    // Named kFrame, the name that framesToEnable and EnableLabels use for this frame.
    fraTcpControlSettings = makeNamed<QGroupBox>(kFrame, QStringLiteral("TCP Port Privileges"), this);
    QGroupBox *f = fraTcpControlSettings;
    auto *g = new QGridLayout(f);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(3);

    constexpr int kHeadingRow = 0;
    constexpr int kLetterRow = 1;
    constexpr int kReadRow = 2;
    constexpr int kFirstBitRow = 3;
    constexpr int kComputedRow = kFirstBitRow + priv::kBitCount;
    // Each half holds a caption column and three port columns. Relay captions sit in column 0 with
    // ports in 1..3. Display captions sit in column 5 with ports in 6..8, leaving column 4 as the
    // gap.
    constexpr int kHalfWidth = 1 + priv::kPortCount;
    const char *const letters[] = {"A", "B", "C"};

    for (Processor processor : kProcessors) {
        const int p = pi(processor);
        const int captionColumn = p * (kHalfWidth + 1);
        const int number = p + 1;
        auto *heading = makeNamed<QLabel>(QStringLiteral("lblPriv_%1").arg(number),
                                          processor == Processor::Relay ? QStringLiteral("RELAY")
                                                                        : QStringLiteral("DISPLAY"),
                                          f);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // The heading spans the three port columns of its half.
        g->addWidget(heading, kHeadingRow, captionColumn + 1, 1, priv::kPortCount, Qt::AlignHCenter);

        const auto &captions = processor == Processor::Relay ? priv::kRelayRowCaptions : priv::kDisplayRowCaptions;
        for (int bit = 0; bit < priv::kBitCount; ++bit) {
            // The relay's last row caption has a name of its own.
            const QString name = processor == Processor::Relay && bit == 7
                                     ? QStringLiteral("lblPrivRelay")
                                     : QStringLiteral("lblPriv_%1").arg(100 * number + bit);
            g->addWidget(makeNamed<QLabel>(name, captions[static_cast<size_t>(bit)], f), kFirstBitRow + bit,
                         captionColumn);
        }

        for (int port = 1; port <= priv::kPortCount; ++port) {
            const int column = captionColumn + port;
            const int base = priv::groupBase(processor, port);
            // The letter labels are relay 111..113 and display 211..213.
            g->addWidget(makeNamed<QLabel>(QStringLiteral("lblPriv_%1").arg(100 * number + 10 + port),
                                           QString::fromLatin1(letters[port - 1]), f),
                         kLetterRow, column, Qt::AlignHCenter);
            // Read labels add 1000 to the group base (relay A is 1110), while computed labels use
            // the base itself (relay A is 110).
            lblRead[p][port - 1] = makeNamed<QLabel>(QStringLiteral("lblPrivByte_%1").arg(1000 + base),
                                                     QStringLiteral("000"), f);
            g->addWidget(lblRead[p][port - 1], kReadRow, column, Qt::AlignHCenter);
            for (int bit = 0; bit < priv::kBitCount; ++bit) {
                // Box names follow boxIndex: relay A bit 0 is chkPriv_110, display C bit 7 is
                // chkPriv_237.
                auto *b = makeNamed<QCheckBox>(QStringLiteral("chkPriv_%1").arg(base + bit), QString(), f);
                // For example "RELAY port A: Live control" for relay bit 3.
                b->setAccessibleName(QStringLiteral("%1 port %2: %3")
                                         .arg(heading->text(), QLatin1String(letters[port - 1]),
                                              captions[static_cast<size_t>(bit)]));
                chkPriv[p][port - 1][bit] = b;
                g->addWidget(b, kFirstBitRow + bit, column, Qt::AlignHCenter);
            }
            lblComputed[p][port - 1] = makeNamed<QLabel>(QStringLiteral("lblPrivByte_%1").arg(base),
                                                         QStringLiteral("000"), f);
            g->addWidget(lblComputed[p][port - 1], kComputedRow, column, Qt::AlignHCenter);
            // Room for " 255" whatever the column shows now.
            g->setColumnMinimumWidth(column, lblComputed[p][port - 1]->fontMetrics().horizontalAdvance(
                                                 QStringLiteral(" 255 ")));
        }
    }
    // A gap between the two halves.
    g->setColumnMinimumWidth(kHalfWidth, 24);
    return f;
}
