// The Web Browser Security page: salts, hashes and markers checked against
// an independent SHA-256, the read and write of the password blocks, the
// clearing of a read's placeholders and the refusals; the page is driven
// through the real window against the simulated unit.
#include "app/frmmainform.h"
#include "hash/shaalgorithm.h"
#include "link/unitlink.h"
#include "settings/webcodec.h"
#include "settings/webpage.h"
#include "sim/networkhandlers.h"
#include "sim/securitydemo.h"
#include "sim/simulatedunit.h"
#include "support/controls.h"
#include "support/recordingprompts.h"
#include "support/replytimeout.h"
#include "support/watchdog.h"
#include "support/windowfixture.h"
#include "ui/busycursor.h"
#include "ui/transaction.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using FaultKind = SimulatedUnit::FaultKind;
using SimProcessor = SimulatedUnit::Processor;

namespace {

// Sixteen 0xFF bytes: the block the page reads as a level with no password, and the marker an
// empty, unticked box is written as.
const QByteArray kFF(16, char(0xFF));
// Sixteen zero bytes: the block read as access disabled, and the marker a ticked, empty box is
// written as.
const QByteArray kZero(16, '\0');
// A block that matches neither marker, so the page reads it as a set password and shows the
// placeholder in its box.
const QByteArray kSomeHash = QByteArray::fromHex("66AD6F5FDC930CA25F50AE68AB5A110E");

// The first 16 bytes of SHA-256 over the password's bytes and the salt's
// 32 upper-case hex digits, by a library that is not the tool's.
QByteArray oracle(const QByteArray &passwordBytes, const QByteArray &salt)
{
    // The salt enters as text: its 16 bytes become 32 upper-case hex digits appended after the
    // password bytes. Only the first 16 of the 32 digest bytes are kept, the size of one block.
    return QCryptographicHash::hash(passwordBytes + salt.toHex().toUpper(), QCryptographicHash::Sha256).left(16);
}

quint16 addressOf(const QByteArray &payload)
{
    return quint16((quint8(payload.at(2)) << 8) | quint8(payload.at(3)));
}

// A hasher that answers the first `fakes` calls with `fake`.
struct FakeFirst
{
    // `fakes` counts calls, not distinct texts. With n = 1 only the very first digest is replaced,
    // and every later one comes from the real SHAAlgorithm.
    FakeFirst(QString f, int n) : fake(std::move(f)), fakes(n) {}
    QString fake;
    int fakes;
    int calls = 0;
    SHAAlgorithm sha;
    QString operator()(const QString &text)
    {
        // `calls` grows on every call, faked or not, so tests can count how many digests a run
        // asked for.
        return calls++ < fakes ? fake : sha.SHA256FromString(text);
    }
};

} // namespace

// Tests the Web Browser Security page through the fixture's main window, simulated unit and
// recording prompts. The Codec group calls the websec functions directly, and the Window group
// clicks and types into the live page. Box index k is 0 for View, 1 for Control and 2 for Admin.
class TestWebSecurity : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void hashMatchesOracle_data();
    void hashMatchesOracle();
    void saltBytes();
    void markers();
    void markerLookalikeDrawsNewSalt_data();
    void markerLookalikeDrawsNewSalt();
    void levelStates_data();
    void levelStates();
    void blockBytes_data();
    void blockBytes();

    void readShowsLevels();
    void firstEditClearsPlaceholders_data();
    void firstEditClearsPlaceholders();
    void writeSendsSaltedHashes();
    void placeholderIsNeverWritten();
    void markersAloneRewrittenWithNewSalt();
    void clearingRearmedByEveryRead();
    void undoBringsNoPlaceholderBack_data();
    void undoBringsNoPlaceholderBack();
    void pasteDropAndTypingEndAlike_data();
    void pasteDropAndTypingEndAlike();
    void placeholderTextIsNeverWritten_data();
    void placeholderTextIsNeverWritten();
    void keyFilter_data();
    void keyFilter();
    void foreignCharacterPastedIsRefused();
    void failedWrite_data();
    void failedWrite();
    void incompleteReadDisarmsWrite_data();
    void incompleteReadDisarmsWrite();
    void notConnected_data();
    void notConnected();
    void buttonsLockedWhileRunning();
    void gatingAndDisconnect();
    void demoUnit();

private:
    template <typename T> T *w(const QString &name) const { return control<T>(window.get(), name); }
    // Null if the tab's page is not a WebSecurityPage; the tests then crash on use rather than
    // skip.
    WebSecurityPage *page() const { return qobject_cast<WebSecurityPage *>(window->page(Tab::WebBrowserSecurity)); }
    QString status() const { return w<QLabel>("lblMemoryBlock")->text(); }
    // Password box of level k; the three levels' blocks lie at 0x02B0 + 0x10 * k in display
    // memory.
    QLineEdit *password(int k) const { return w<QLineEdit>(QStringLiteral("txtWebPassword_%1").arg(k)); }
    // The level's Disabled tick box; ticking it empties and locks the password box, as
    // readShowsLevels checks for a 00 block.
    QCheckBox *disabled(int k) const { return w<QCheckBox>(QStringLiteral("chkWebSecurityDisable_%1").arg(k)); }
    QString sha(int k) const { return w<QLineEdit>(QStringLiteral("txtSHA_%1").arg(k))->text(); }
    QString salt() const { return w<QLineEdit>(QStringLiteral("txtSalt"))->text(); }
    bool enabled(const QString &name) const { return w<QWidget>(name)->isEnabled(); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void type(QLineEdit *box, const QString &value);
    void setLevels(const QByteArray &view, const QByteArray &control, const QByteArray &admin);
    // The 16 bytes at `address` in the simulated display memory, read straight from the unit
    // rather than through the page.
    QByteArray block(quint16 address) const { return sim->memory(SimProcessor::Display).mid(address, 16); }
    // Connects, reads the network settings and shows this page's tab.
    void connectAndOpen();
    void readPage();
    void recordStatus();
    // Opens the box's context menu as a right-click does and clicks the item
    // whose caption starts with `item`; false when it is disabled (the menu
    // is closed then).
    bool chooseFromMenu(QLineEdit *box, const QString &item);
    // Writes, and checks that each level's block is what its box shows: the
    // marker of an empty box, else the salted hash of its text.
    void writeAndVerifyBlocks();

    // Created anew for each test function, with that function's name in its message.
    std::unique_ptr<Watchdog> watchdog;
    // The status label's text at the moment each request reaches the unit, collected after
    // recordStatus() connects.
    QStringList statusAtRequest;
};

void TestWebSecurity::init()
{
    // Made before the window opens, so opening and connecting fall under the same 30 s limit as
    // the test body.
    watchdog = std::make_unique<Watchdog>(30000, QByteArray("no end to ") + QTest::currentTestFunction());
    QVERIFY(openWindow());
    // Focus changes and the focus reasons the page reacts to only reach a widget of the active
    // window, so the tests wait for activation before typing.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Status lines from an earlier test function must not leak into this one's comparisons.
    statusAtRequest.clear();
}

void TestWebSecurity::cleanup()
{
    closeWindow();
    watchdog.reset();
    // A test that fails mid-transaction may leave the busy cursor set; restoring it keeps the next
    // test's BusyCursor::isSet() check meaningful.
    BusyCursor::restore();
}

void TestWebSecurity::type(QLineEdit *box, const QString &value)
{
    // Mouse focus is used on purpose: a Tab focus selects the whole box and a Tab visit to a
    // Disabled box clears placeholders, and neither must happen while typing.
    box->setFocus(Qt::MouseFocusReason);
    for (QChar c : value) {
        // ASCII goes through keyClick as a normal key. Any other character is sent as Key_unknown
        // carrying only its text, so it passes through the same key filter as the typed keys.
        if (c.unicode() < 128)
            QTest::keyClick(box, char(c.unicode()));
        else // a key of a national layout
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void TestWebSecurity::setLevels(const QByteArray &view, const QByteArray &control, const QByteArray &admin)
{
    // Writes the three level blocks in place. Each argument must be 16 bytes, or replace() would
    // shrink or grow the memory and shift every later address.
    QByteArray &d = sim->memory(SimProcessor::Display);
    d.replace(0x02B0, 16, view);
    d.replace(0x02C0, 16, control);
    d.replace(0x02D0, 16, admin);
}

void TestWebSecurity::connectAndOpen()
{
    // The network settings must be in the unit before connecting, since the network read made on
    // connect is what enables the page's label (see gatingAndDisconnect).
    loadDemoNetworkConfig(*sim);
    QVERIFY(WindowFixture::connectAndOpen(Tab::WebBrowserSecurity));
}

void TestWebSecurity::readPage()
{
    click(QStringLiteral("cmdReadWBISettings"));
    // The comparison right after the click relies on the whole three-block read having ended
    // before mouseClick returns.
    QCOMPARE(status(), QStringLiteral("Reading Web Browser Passwords Complete"));
}

void TestWebSecurity::recordStatus()
{
    // Reading the label inside the request signal shows the progress line the page set before
    // sending that block, not the final one.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this] { statusAtRequest.append(status()); });
}

// QLineEdit shows its standard menu as a popup without blocking, so it can be found as the active
// popup.
bool TestWebSecurity::chooseFromMenu(QLineEdit *box, const QString &item)
{
    box->setFocus(Qt::MouseFocusReason);
    const QPoint at = box->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &event);
    // QPointer, because the menu deletes itself once it closes after a triggered item; the later
    // close() must not touch a deleted menu.
    QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    QAction *found = nullptr;
    for (QAction *action : menu->actions())
        if (action->text().remove(QLatin1Char('&')).startsWith(item))
            found = action;
    const bool enabled = found && found->isEnabled();
    if (enabled)
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(found).center());
    // Still open only when nothing was clicked, that is when the item was missing or disabled.
    if (menu)
        menu->close();
    return enabled;
}

void TestWebSecurity::writeAndVerifyBlocks()
{
    click(QStringLiteral("cmdWriteWBISettings"));
    QCOMPARE(status(), QStringLiteral("Web browser Settings Write Complete."));
    // The salt is taken from the unit after the write, so the check holds whatever salt the page
    // drew.
    const QByteArray written = block(0x02A0);
    for (int k = 0; k < 3; ++k) {
        const QString text = password(k)->text();
        // A successful write must never leave the placeholder in a box, since the expected block
        // is derived from the box text.
        QVERIFY(text != QStringLiteral("******"));
        // toLatin1 gives the Windows-1252 bytes only for ASCII text, which is what the callers of
        // this helper leave in the boxes.
        const QByteArray expected = !text.isEmpty()            ? oracle(text.toLatin1(), written)
                                    : disabled(k)->isChecked() ? kZero
                                                               : kFF;
        QCOMPARE(block(quint16(0x02B0 + 0x10 * k)), expected);
    }
}

// ---- Codec --------------------------------------------------------------------

void TestWebSecurity::hashMatchesOracle_data()
{
    // The hash is taken over the Windows-1252 bytes, so each row gives those bytes separately for
    // the oracle.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("bytes"); // the password in Windows-1252
    QTest::addColumn<QByteArray>("salt");
    // One fixed salt, so every row except the last hashes against the same 32 digits.
    const QByteArray salt = QByteArray::fromHex("3A910CE75520B46F18D27E43A905FE66");
    QTest::newRow("empty") << QString() << QByteArray() << salt;
    QTest::newRow("one letter") << "a" << QByteArray("a") << salt;
    QTest::newRow("sixteen characters") << "0123456789abcdef" << QByteArray("0123456789abcdef") << salt;
    // Shows that € becomes 0x80 as in Windows-1252, not a Latin-1 or UTF-8 sequence, while ü and é
    // keep their Latin-1 codes FC and E9.
    QTest::newRow("Western European letters")
        << QStringLiteral("M\u00fcller\u20ac\u00e9") << QByteArray::fromHex("4D FC 6C 6C 65 72 80 E9") << salt;
    // Zero and FE bytes check that each byte gives two digits, leading zero included, and that the
    // digits are upper case.
    QTest::newRow("salt of zeros and FE") << "admin" << QByteArray("admin")
                                          << QByteArray::fromHex("00FE00FE00FE00FE00FE00FE00FE00FE");
}

void TestWebSecurity::hashMatchesOracle()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, salt);
    SHAAlgorithm sha;
    // The hasher under test is the tool's own SHAAlgorithm; the oracle uses QCryptographicHash.
    const websec::Hasher hasher = [&sha](const QString &text) { return sha.SHA256FromString(text); };
    const QString saltText = QString::fromLatin1(salt.toHex().toUpper());
    const QString hash = websec::levelHash(hasher, password, saltText);
    // levelHash returns the 16-byte result as 32 upper-case hex digits.
    QCOMPARE(hash, QString::fromLatin1(oracle(bytes, salt).toHex().toUpper()));

    // The same through a whole run with the system's source.
    const websec::WebBlocks blocks = websec::computeBlocks({password, QStringLiteral("x"), password}, {});
    const std::optional<QByteArray> drawn = websec::blockBytes(blocks.salt);
    QVERIFY(drawn);
    QCOMPARE(websec::blockBytes(blocks.sha[1]), oracle("x", *drawn));
    // An empty password becomes the no-password marker, not a hash, so it is only compared when a
    // password was given.
    if (!password.isEmpty())
        QCOMPARE(websec::blockBytes(blocks.sha[2]), oracle(bytes, *drawn));
}

void TestWebSecurity::saltBytes()
{
    // Only the low byte counts; 255 is drawn again, never folded onto 0..254.
    const QList<quint32> draws = {0xFF, 0x12345600, 0xFFFFFFFF, 0xFE, 0x1FF, 0xAB01, 2, 3, 4, 5, 6, 7, 8, 9,
                                  10, 11, 12, 13, 99};
    // Counts draws, to prove none is made beyond the listed 19.
    qsizetype next = 0;
    const QString text = websec::saltText([&] { return draws.at(next++); });
    // Low bytes in draw order are FF (redrawn), 00, FF (redrawn), FE, FF (redrawn), 01, then 02
    // through 0D and 0x63. That keeps 16 of the 19 draws: 00 FE 01 02 … 0D 63.
    QCOMPARE(text, QStringLiteral("00FE0102030405060708090A0B0C0D63"));
    QCOMPARE(next, draws.size());
}

void TestWebSecurity::markers()
{
    // Level 0 is empty and unticked, level 1 has a password and a tick, and level 2 is empty and
    // ticked.
    const websec::WebBlocks blocks =
        websec::computeBlocks({QString(), QStringLiteral("pw"), QString()}, {false, true, true});
    QCOMPARE(blocks.sha[0], websec::kNoPasswordMarker);
    // A password wins over a ticked box: the box empties it when ticked.
    QCOMPARE(websec::blockBytes(blocks.sha[1]), oracle("pw", *websec::blockBytes(blocks.salt)));
    QCOMPARE(blocks.sha[2], websec::kAccessDisabledMarker);
    // The markers are the all-F and all-0 hex texts, which are the kFF and kZero blocks.
    QCOMPARE(websec::kNoPasswordMarker, QString(32, QLatin1Char('F')));
    QCOMPARE(websec::kAccessDisabledMarker, QString(32, QLatin1Char('0')));
}

void TestWebSecurity::markerLookalikeDrawsNewSalt_data()
{
    QTest::addColumn<QString>("fake");
    // 64 hex digits whose first 32 are F: a digest whose kept half equals the no-password marker.
    QTest::newRow("hash reads as no password") << QString(64, QLatin1Char('f'));
    // The kept half is all zeros and would read back as access disabled; only the discarded half
    // differs.
    QTest::newRow("hash reads as access disabled") << QString(32, QLatin1Char('0')) + QString(32, QLatin1Char('1'));
}

void TestWebSecurity::markerLookalikeDrawsNewSalt()
{
    QFETCH(QString, fake);
    FakeFirst hasher(fake, 1);
    quint32 counter = 0;
    // The source counts from 0, so the first salt takes draws 0x00 to 0x0F and the second 0x10 to
    // 0x1F.
    const websec::WebBlocks blocks = websec::computeBlocks(
        {QStringLiteral("pw"), QString(), QString()}, {}, [&counter] { return counter++; },
        [&hasher](const QString &text) { return hasher(text); });
    // Three digests per salt: the first salt was thrown away.
    QCOMPARE(hasher.calls, 6);
    // The kept salt is the second one, drawn after the faked digest forced the first away.
    QCOMPARE(blocks.salt, QStringLiteral("101112131415161718191A1B1C1D1E1F"));
    // The real digest of the second run, not the fake, is what level 0 holds.
    QCOMPARE(websec::blockBytes(blocks.sha[0]), oracle("pw", *websec::blockBytes(blocks.salt)));
}

void TestWebSecurity::levelStates_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("state");
    QTest::newRow("16 x FF") << kFF << int(websec::LevelState::NoPassword);
    QTest::newRow("16 x 00") << kZero << int(websec::LevelState::AccessDisabled);
    QTest::newRow("a hash") << kSomeHash << int(websec::LevelState::PasswordSet);
    // Only the exact 16-byte patterns are markers: fifteen FF bytes and one zero is an ordinary
    // hash.
    QTest::newRow("15 x FF and 00") << kFF.left(15) + '\0' << int(websec::LevelState::PasswordSet);
}

void TestWebSecurity::levelStates()
{
    QFETCH(QByteArray, block);
    QFETCH(int, state);
    QCOMPARE(int(websec::levelState(block)), state);
}

void TestWebSecurity::blockBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("32 digits") << "00112233445566778899AABBCCDDEEFF"
                               << QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    QTest::newRow("31 digits") << "00112233445566778899AABBCCDDEEF" << QByteArray();
    QTest::newRow("33 digits") << "00112233445566778899AABBCCDDEEFF0" << QByteArray();
    QTest::newRow("a letter that is no digit") << "0011223344556677889XAABBCCDDEEFF" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
}

void TestWebSecurity::blockBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // nullopt becomes an empty array here, so each refused text is compared against an empty
    // array.
    QCOMPARE(websec::blockBytes(text).value_or(QByteArray()), bytes);
}

// ---- Window -------------------------------------------------------------------

void TestWebSecurity::readShowsLevels()
{
    // View, Control and Admin are set to no password, access disabled and a hash, one of each
    // state.
    setLevels(kFF, kZero, kSomeHash);
    connectAndOpen();
    // A tab change never opens this page's frame; its read does.
    QVERIFY(!enabled(QStringLiteral("fraSecuritySettings")));
    QVERIFY(!enabled(QStringLiteral("cmdWriteWBISettings")));
    // Connected after the tab is open, so only the page's own read requests are recorded.
    recordStatus();
    readPage();

    const quint8 display = window->link().DisplayAddress;
    // Each read payload is the unit address, 0x11, the block address and 0x10 for 16 bytes. Only
    // the three level blocks are read, never the salt at 0x02A0.
    QCOMPARE(payloads(), (QList<QByteArray>{QByteArray() + char(display) + QByteArray::fromHex("1102B010"),
                                            QByteArray() + char(display) + QByteArray::fromHex("1102C010"),
                                            QByteArray() + char(display) + QByteArray::fromHex("1102D010")}));
    QCOMPARE(statusAtRequest, (QStringList{"Reading block 1 of 3", "Reading block 2 of 3", "Reading block 3 of 3"}));
    QCOMPARE(password(0)->text(), QString());
    QVERIFY(password(0)->isEnabled() && !disabled(0)->isChecked());
    QCOMPARE(password(1)->text(), QString());
    QVERIFY(!password(1)->isEnabled() && disabled(1)->isChecked());
    // A hashed level cannot be shown, so its box holds the placeholder instead.
    QCOMPARE(password(2)->text(), QStringLiteral("******"));
    QVERIFY(password(2)->isEnabled() && !disabled(2)->isChecked());
    QCOMPARE(sha(0), websec::kNoPasswordMarker);
    QCOMPARE(sha(1), websec::kAccessDisabledMarker);
    // The salt box holds 32 digits even though no request read 0x02A0.
    QCOMPARE(salt().size(), 32);
    QVERIFY(page()->placeholderShown());

    QVERIFY(enabled(QStringLiteral("fraSecuritySettings")));
    QVERIFY(enabled(QStringLiteral("cmdWriteWBISettings")));
    // These labels and help boxes are enabled by the read together with the frame.
    for (const char *label : {"lblViewPass", "lblAdminPass", "Label16", "Label66", "lblWebSecurityEnable",
                              "txtPswHelp_0", "txtPswHelp_5"})
        QVERIFY2(enabled(QString::fromLatin1(label)), label);
    QVERIFY(enabled(QStringLiteral("cmdHelp")));
    // The read leaves no busy cursor and shows no prompt on success.
    QVERIFY(!BusyCursor::isSet());
    QVERIFY(prompts->shown.isEmpty());
}

void TestWebSecurity::firstEditClearsPlaceholders_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("texts");
    // An entry of "FF" or "00" names the expected marker; any other entry is the password its
    // block must hash.
    QTest::addColumn<QStringList>("blocks"); // "FF", "00", or the password hashed
    // Typing into Control empties the View and Admin placeholders and keeps only "c".
    QTest::newRow("a key in the Control box") << "key" << QStringList{"", "c", ""} << QStringList{"FF", "c", "FF"};
    // Delete only empties the boxes; no key is stored, so all three levels become no-password
    // markers.
    QTest::newRow("Delete in the Admin box") << "delete" << QStringList{"", "", ""} << QStringList{"FF", "FF", "FF"};
    // The tick makes View access disabled, while Control and Admin lose their placeholders and
    // become no-password markers.
    QTest::newRow("a click on the View Disabled box")
        << "disable" << QStringList{"", "", ""} << QStringList{"00", "FF", "FF"};
}

void TestWebSecurity::firstEditClearsPlaceholders()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, blocks);
    // All three levels hashed, so all three boxes start with the placeholder.
    setLevels(kSomeHash, kSomeHash, kSomeHash);
    connectAndOpen();
    readPage();
    // The first edit also draws a new salt, checked against this one after the edit.
    const QString saltBefore = salt();
    if (edit == QLatin1String("key")) {
        type(password(1), QStringLiteral("c"));
    } else if (edit == QLatin1String("delete")) {
        password(2)->setFocus(Qt::MouseFocusReason);
        password(2)->setCursorPosition(0);
        QTest::keyClick(password(2), Qt::Key_Delete);
    } else {
        QTest::mouseClick(disabled(0), Qt::LeftButton);
        QVERIFY(disabled(0)->isChecked());
    }
    for (int k = 0; k < 3; ++k)
        QCOMPARE(password(k)->text(), texts[k]);
    QVERIFY(!page()->placeholderShown());
    QVERIFY(salt() != saltBefore);

    sim->clearReceived();
    click(QStringLiteral("cmdWriteWBISettings"));
    QCOMPARE(status(), QStringLiteral("Web browser Settings Write Complete."));
    // The expected hashes use the salt now on the unit, which is the one the edit drew.
    const QByteArray written = block(0x02A0);
    for (int k = 0; k < 3; ++k) {
        const QByteArray expected = blocks[k] == QLatin1String("FF")   ? kFF
                                    : blocks[k] == QLatin1String("00") ? kZero
                                                                       : oracle(blocks[k].toLatin1(), written);
        QCOMPARE(block(quint16(0x02B0 + 0x10 * k)), expected);
    }
}

void TestWebSecurity::writeSendsSaltedHashes()
{
    // No placeholders, so typing needs no clearing and the other boxes stay as read.
    setLevels(kFF, kFF, kFF);
    connectAndOpen();
    readPage();
    type(password(0), QStringLiteral("view-pw"));
    // A non-ASCII Admin password, to check the Windows-1252 bytes on the wire.
    type(password(2), QStringLiteral("\u00c4dmin\u20ac"));
    // Only the first edit clears: the View box keeps what was typed.
    QCOMPARE(password(0)->text(), QStringLiteral("view-pw"));
    sim->clearReceived();
    recordStatus();
    const QString saltText = salt();
    click(QStringLiteral("cmdWriteWBISettings"));

    const QList<QByteArray> sent = payloads();
    // One salt block and three level blocks, in this order.
    QCOMPARE(sent.size(), 4);
    const QList<quint16> order = {0x02A0, 0x02B0, 0x02C0, 0x02D0};
    for (int n = 0; n < 4; ++n) {
        QCOMPARE(quint8(sent[n].at(0)), window->link().DisplayAddress);
        // Each write payload is the unit address, 0x12, the block address, the length 16 and then
        // 16 data bytes, 21 bytes in all.
        QCOMPARE(quint8(sent[n].at(1)), quint8(0x12));
        QCOMPARE(addressOf(sent[n]), order[n]);
        QCOMPARE(quint8(sent[n].at(4)), quint8(16));
        QCOMPARE(sent[n].size(), 5 + 16);
    }
    const QByteArray saltBytes = sent[0].mid(5);
    QCOMPARE(QString::fromLatin1(saltBytes.toHex().toUpper()), saltText);
    // No salt byte is 0xFF, since such a draw is repeated.
    for (char b : saltBytes)
        QVERIFY(quint8(b) <= 254);
    QCOMPARE(sent[1].mid(5), oracle("view-pw", saltBytes));
    // Control was left empty and unticked, so its block is the no-password marker.
    QCOMPARE(sent[2].mid(5), kFF);
    // Ä becomes C4 and € becomes 80, followed by the ASCII bytes of "dmin".
    QCOMPARE(sent[3].mid(5), oracle(QByteArray::fromHex("C4646D696E80"), saltBytes));
    QCOMPARE(statusAtRequest, (QStringList{"Writing block 1 of 4", "Writing block 2 of 4", "Writing block 3 of 4",
                                           "Writing block 4 of 4"}));
    QCOMPARE(status(), QStringLiteral("Web browser Settings Write Complete."));
    // Nothing read back, nothing on the page changed.
    QCOMPARE(password(2)->text(), QStringLiteral("\u00c4dmin\u20ac"));
    QCOMPARE(salt(), saltText);
    QVERIFY(prompts->shown.isEmpty());
}

void TestWebSecurity::placeholderIsNeverWritten()
{
    // Admin holds a hash, so its box shows the placeholder and the write must be refused.
    setLevels(kFF, kZero, kSomeHash);
    connectAndOpen();
    readPage();
    const QByteArray before = sim->memory(SimProcessor::Display);
    sim->clearReceived();
    click(QStringLiteral("cmdWriteWBISettings"));
    // The refusal happens before any request is sent.
    QVERIFY(sim->received().isEmpty());
    QCOMPARE(prompts->shown.size(), 1);
    QVERIFY(prompts->shown.first().text.contains(QStringLiteral("all three levels need to be set")));
    // The status still shows the read; a refused write does not change it.
    QCOMPARE(status(), QStringLiteral("Reading Web Browser Passwords Complete"));
    QCOMPARE(password(2)->text(), QStringLiteral("******"));

    // Ticking another level's box (its focus already there) leaves the
    // placeholder where it is: still refused.
    disabled(0)->setFocus(Qt::TabFocusReason);
    readPage();
    QTest::keyClick(disabled(0), Qt::Key_Space);
    QVERIFY(disabled(0)->isChecked());
    QCOMPARE(password(2)->text(), QStringLiteral("******"));
    click(QStringLiteral("cmdWriteWBISettings"));
    QCOMPARE(prompts->shown.size(), 2);
    // Neither refused write has changed anything in the unit's memory.
    QCOMPARE(sim->memory(SimProcessor::Display), before);

    // The focus coming back with the window is no visit to a Disabled box.
    readPage();
    // A focus-in whose reason is window activation does not count as a visit and leaves the
    // placeholder in place.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(disabled(1), &back);
    QCOMPARE(password(2)->text(), QStringLiteral("******"));
    QFocusEvent tabbed(QEvent::FocusIn, Qt::TabFocusReason);
    // A Tab into a Disabled box does count as an edit and empties Admin's placeholder.
    QApplication::sendEvent(disabled(1), &tabbed);
    QCOMPARE(password(2)->text(), QString());
}

void TestWebSecurity::markersAloneRewrittenWithNewSalt()
{
    setLevels(kFF, kZero, kZero);
    // A known salt, so the test can see that the write replaced it.
    sim->memory(SimProcessor::Display).replace(0x02A0, 16, QByteArray(16, '\x11'));
    connectAndOpen();
    readPage();
    QCOMPARE(sha(0), websec::kNoPasswordMarker);
    QCOMPARE(sha(2), websec::kAccessDisabledMarker);
    // Markers alone leave no placeholder, so the write goes ahead.
    click(QStringLiteral("cmdWriteWBISettings"));
    QCOMPARE(status(), QStringLiteral("Web browser Settings Write Complete."));
    // A fresh salt is written even though no level needs hashing.
    QVERIFY(block(0x02A0) != QByteArray(16, '\x11'));
    QCOMPARE(QString::fromLatin1(block(0x02A0).toHex().toUpper()), salt());
    QCOMPARE(block(0x02B0), kFF);
    // Control's tick and Admin's 00 block are both written back as the access-disabled marker.
    QCOMPARE(block(0x02C0), kZero);
    QCOMPARE(block(0x02D0), kZero);
}

void TestWebSecurity::clearingRearmedByEveryRead()
{
    setLevels(kSomeHash, kSomeHash, kSomeHash);
    connectAndOpen();
    readPage();
    type(password(0), QStringLiteral("a"));
    // The first edit after the first read has emptied the other placeholders.
    QCOMPARE(password(1)->text(), QString());
    readPage();
    // The second read shows the placeholders again and arms the clearing once more.
    QCOMPARE(password(0)->text(), QStringLiteral("******"));
    type(password(1), QStringLiteral("b"));
    // The second read's first edit, in Control, clears View again.
    QCOMPARE(password(0)->text(), QString());
    QCOMPARE(password(1)->text(), QStringLiteral("b"));
    QCOMPARE(password(2)->text(), QString());
}

void TestWebSecurity::undoBringsNoPlaceholderBack_data()
{
    // After a read of three passwords, "c" is typed into the Control box;
    // then Undo in one box.
    QTest::addColumn<int>("box");
    // When true, Undo comes from the box's context menu instead of Ctrl+Z.
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("times");
    // The second Undo would bring the placeholder back if the clearing were on the box's undo
    // stack.
    QTest::newRow("Ctrl+Z twice in the box typed into") << 1 << false << 2;
    QTest::newRow("Ctrl+Z in another box") << 0 << false << 1;
    QTest::newRow("Undo from the menu of another box") << 2 << true << 1;
}

void TestWebSecurity::undoBringsNoPlaceholderBack()
{
    QFETCH(int, box);
    QFETCH(bool, fromMenu);
    QFETCH(int, times);
    setLevels(kSomeHash, kSomeHash, kSomeHash);
    connectAndOpen();
    readPage();
    type(password(1), QStringLiteral("c"));
    for (int i = 0; i < times; ++i) {
        if (fromMenu) {
            chooseFromMenu(password(box), QStringLiteral("Undo"));
        } else {
            password(box)->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(password(box), Qt::Key_Z, Qt::ControlModifier);
        }
    }
    for (int k = 0; k < 3; ++k)
        QCOMPARE(password(k)->text(), k == 1 && box != 1 ? QStringLiteral("c") : QString());
    QVERIFY(!page()->placeholderShown());
    writeAndVerifyBlocks();
}

void TestWebSecurity::pasteDropAndTypingEndAlike_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("typed") << "typed";
    QTest::newRow("Ctrl+V") << "Ctrl+V";
    QTest::newRow("Shift+Insert") << "Shift+Insert";
    QTest::newRow("Paste from the menu") << "menu";
    QTest::newRow("dropped") << "drop";
    QTest::newRow("committed by an input method") << "input method";
}

void TestWebSecurity::pasteDropAndTypingEndAlike()
{
    QFETCH(QString, path);
    // Blanks go and the limit counts what stays: 18 characters, cut to 16.
    const QString entered = QStringLiteral("pass word with blanks");
    setLevels(kSomeHash, kSomeHash, kSomeHash);
    connectAndOpen();
    readPage();
    // The beep count must come from this entry alone.
    prompts->clear();
    // The clipboard feeds the three paste paths; the other paths ignore it.
    QGuiApplication::clipboard()->setText(entered);
    QLineEdit *box = password(1);
    box->setFocus(Qt::MouseFocusReason);
    if (path == QLatin1String("typed")) {
        type(box, entered);
    } else if (path == QLatin1String("Ctrl+V")) {
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (path == QLatin1String("Shift+Insert")) {
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (path == QLatin1String("menu")) {
        QVERIFY(chooseFromMenu(box, QStringLiteral("Paste")));
    } else if (path == QLatin1String("drop")) {
        // As a drag from another program enters the box and is let go there.
        QMimeData mime;
        mime.setText(entered);
        const QPoint at = box->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        // Without an accepted drag-enter the box would not take the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
    } else {
        // Text committed by an input method, with no key events at all.
        QInputMethodEvent commit;
        commit.setCommitString(entered);
        QApplication::sendEvent(box, &commit);
    }
    QCOMPARE(password(0)->text(), QString());
    QCOMPARE(password(1)->text(), QStringLiteral("passwordwithblan"));
    QCOMPARE(password(2)->text(), QString());
    // The removed blanks and the two characters past the limit are refused with a beep.
    QVERIFY(prompts->beeps > 0);
    QVERIFY(!page()->placeholderShown());
    writeAndVerifyBlocks();
    // Confirms Control's stored hash is that of the filtered 16 characters.
    QCOMPARE(block(0x02C0), oracle("passwordwithblan", block(0x02A0)));
}

void TestWebSecurity::placeholderTextIsNeverWritten_data()
{
    QTest::addColumn<bool>("copied");
    QTest::newRow("typed into the View box") << false;
    QTest::newRow("copied from the Admin box, pasted into the View box") << true;
}

void TestWebSecurity::placeholderTextIsNeverWritten()
{
    QFETCH(bool, copied);
    // Only Admin holds a hash, so only its box shows the placeholder.
    setLevels(kFF, kFF, kSomeHash);
    connectAndOpen();
    readPage();
    if (copied) {
        // The Tab key selects the whole box as it enters it.
        password(2)->setFocus(Qt::TabFocusReason);
        // The selection is what the menu's Copy takes, so the whole placeholder reaches the
        // clipboard.
        QCOMPARE(password(2)->selectedText(), QStringLiteral("******"));
        QVERIFY(chooseFromMenu(password(2), QStringLiteral("Copy")));
        QVERIFY(chooseFromMenu(password(0), QStringLiteral("Paste")));
    } else {
        type(password(0), QStringLiteral("******"));
    }
    QCOMPARE(password(0)->text(), QStringLiteral("******"));
    // Pasting into View was the first edit, so Admin's placeholder has been emptied.
    QCOMPARE(password(2)->text(), QString());
    const QByteArray before = sim->memory(SimProcessor::Display);
    sim->clearReceived();
    prompts->clear();
    click(QStringLiteral("cmdWriteWBISettings"));
    QVERIFY(sim->received().isEmpty());
    QCOMPARE(prompts->shown.size(), 1);
    // The placeholder's text typed or pasted by the user is refused too, not taken as a password.
    QVERIFY(prompts->shown.first().text.contains(QStringLiteral("cannot be written as the View password")));
    QCOMPARE(sim->memory(SimProcessor::Display), before);
}

void TestWebSecurity::keyFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("beeps");
    // One beep for each refused key.
    QTest::newRow("a blank is refused") << "a b" << "ab" << 1;
    QTest::newRow("signs") << "!#$%&'()*+,-./:;" << "!#$%&'()*+,-./:;" << 0;
    QTest::newRow("more signs and Western European letters") << "<=>?@[\\]^_`{|}\u00e9\u20ac"
                                                             << "<=>?@[\\]^_`{|}\u00e9\u20ac" << 0;
    // The 17th and 18th keys are refused, so two beeps.
    QTest::newRow("sixteen characters at most") << "0123456789abcdefgh" << "0123456789abcdef" << 2;
    // The middle character has no Windows-1252 code and is refused with one beep; x and y stay.
    QTest::newRow("no Windows-1252 code") << "x\u0416y" << "xy" << 1;
}

void TestWebSecurity::keyFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, beeps);
    setLevels(kFF, kFF, kFF);
    connectAndOpen();
    readPage();
    prompts->clear();
    type(password(1), typed);
    QCOMPARE(password(1)->text(), kept);
    QCOMPARE(prompts->beeps, beeps);
}

void TestWebSecurity::foreignCharacterPastedIsRefused()
{
    setLevels(kFF, kFF, kFF);
    connectAndOpen();
    readPage();
    type(password(0), QStringLiteral("a"));
    // As a paste or a drop puts it there, past the key filter.
    password(0)->insert(QStringLiteral("\u0416"));
    sim->clearReceived();
    click(QStringLiteral("cmdWriteWBISettings"));
    QVERIFY(sim->received().isEmpty());
    QCOMPARE(prompts->shown.size(), 1);
    // The write's own check finds the character and names the View level.
    QVERIFY(prompts->shown.first().text.contains(QStringLiteral("View password")));
}

void TestWebSecurity::failedWrite_data()
{
    // Block address whose write request fails; addresses of later blocks are never sent.
    QTest::addColumn<quint16>("failAt");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("writeAgain");
    // Status line the page showed before the failed block; the Close row returns before using it.
    QTest::addColumn<QString>("lastLine");
    // A denied salt block changes nothing on the unit.
    QTest::newRow("salt block denied") << quint16(0x02A0) << int(FaultKind::Deny) << false << "Writing block 1 of 4";
    // The salt and View are already written, so the stored hashes no longer match the old salt.
    QTest::newRow("Control block denied") << quint16(0x02C0) << int(FaultKind::Deny) << true << "Writing block 3 of 4";
    // The unit may have taken a salt whose reply was lost.
    QTest::newRow("salt block unanswered") << quint16(0x02A0) << int(FaultKind::Silence) << true
                                           << "Writing block 1 of 4";
    QTest::newRow("unit closes at the Admin block") << quint16(0x02D0) << int(FaultKind::Close) << true << "";
}

void TestWebSecurity::failedWrite()
{
    QFETCH(quint16, failAt);
    QFETCH(int, kind);
    QFETCH(bool, writeAgain);
    QFETCH(QString, lastLine);
    setLevels(kFF, kFF, kFF);
    // The Silence rows wait out this reply timeout before the write gives up.
    w<QLineEdit>("txtTimeout")->setText(kReplyTimeout);
    connectAndOpen();
    readPage();
    type(password(2), QStringLiteral("secret"));
    const QByteArray before = sim->memory(SimProcessor::Display);
    sim->addFault({.kind = FaultKind(kind), .match = [failAt](const QByteArray &p) {
                       // Only write payloads are longer than 5 bytes, so read requests are never
                       // matched.
                       return p.size() > 5 && addressOf(p) == failAt;
                   }});
    prompts->clear();
    click(QStringLiteral("cmdWriteWBISettings"));

    // No request follows the failed block.
    QCOMPARE(addressOf(payloads().last()), failAt);
    const bool told = std::any_of(prompts->shown.begin(), prompts->shown.end(), [](const RecordingPrompts::Shown &s) {
        return s.text.contains(QStringLiteral("Write the security settings again"));
    });
    QCOMPARE(told, writeAgain);
    QVERIFY(!BusyCursor::isSet());
    if (FaultKind(kind) == FaultKind::Close) {
        // A closing unit disconnects the window, so the status and memory checks below do not
        // apply.
        QTRY_VERIFY(window->Disconnected());
        return;
    }
    QCOMPARE(status(), failedLine(lastLine, FaultKind(kind)));
    // Blocks after the failure are untouched.
    QCOMPARE(block(0x02D0), before.mid(0x02D0, 16));
    if (failAt == 0x02C0)
        QVERIFY(block(0x02A0) != before.mid(0x02A0, 16));
    // Both buttons are free again after the failure.
    QVERIFY(enabled(QStringLiteral("cmdWriteWBISettings")) && enabled(QStringLiteral("cmdReadWBISettings")));
}

void TestWebSecurity::incompleteReadDisarmsWrite_data()
{
    QTest::addColumn<quint16>("failAt");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("no reply at block 3") << quint16(0x02D0) << int(FaultKind::Silence) << "Reading block 3 of 3";
    QTest::newRow("block 2 denied") << quint16(0x02C0) << int(FaultKind::Deny) << "Reading block 2 of 3";
    QTest::newRow("block 1 unfit") << quint16(0x02B0) << int(FaultKind::BadReply) << "Reading block 1 of 3";
}

void TestWebSecurity::incompleteReadDisarmsWrite()
{
    QFETCH(quint16, failAt);
    QFETCH(int, kind);
    QFETCH(QString, line);
    setLevels(kFF, kZero, kSomeHash);
    w<QLineEdit>("txtTimeout")->setText(kReplyTimeout);
    connectAndOpen();
    readPage();
    QVERIFY(enabled(QStringLiteral("cmdWriteWBISettings")));
    // Read again; the unit fails one block of it.
    sim->addFault({.kind = FaultKind(kind), .count = FaultKind(kind) == FaultKind::BadReply ? 4 : 1,
                   .match = [failAt](const QByteArray &p) { return p.size() >= 4 && addressOf(p) == failAt; }});
    click(QStringLiteral("cmdReadWBISettings"));
    QCOMPARE(status(), failedLine(line, FaultKind(kind)));
    // What the boxes show is partly the earlier read's: nothing of it is written.
    QVERIFY(!enabled(QStringLiteral("cmdWriteWBISettings")));
    QVERIFY(enabled(QStringLiteral("cmdReadWBISettings")));
    sim->clearReceived();
    click(QStringLiteral("cmdWriteWBISettings"));
    // Clicking the disabled button sends nothing.
    QVERIFY(sim->received().isEmpty());
    // A complete read arms it again.
    readPage();
    QVERIFY(enabled(QStringLiteral("cmdWriteWBISettings")));
}

void TestWebSecurity::notConnected_data()
{
    QTest::addColumn<bool>("write");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
}

void TestWebSecurity::notConnected()
{
    QFETCH(bool, write);
    // Without connectAndOpen the page is never read, so the handlers are called directly.
    password(0)->setText(QStringLiteral("pw"));
    const QString saltBefore = salt();
    if (write)
        page()->cmdWriteWBISettings_Click();
    else
        page()->cmdReadWBISettings_Click();
    // Both handlers stop at the connection check with no request and no prompt.
    QCOMPARE(status(), QStringLiteral("Not connected"));
    QVERIFY(sim->received().isEmpty());
    QVERIFY(prompts->shown.isEmpty());
    QCOMPARE(password(0)->text(), QStringLiteral("pw"));
    // Not even a salt is drawn when not connected.
    QCOMPARE(salt(), saltBefore);
    QVERIFY(!enabled(QStringLiteral("fraSecuritySettings")));
}

void TestWebSecurity::buttonsLockedWhileRunning()
{
    setLevels(kFF, kFF, kFF);
    connectAndOpen();
    QList<bool> unlocked;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &unlocked] {
        // Sampled when each request arrives, that is while the transaction runs.
        unlocked.append(enabled(QStringLiteral("cmdReadWBISettings")) || enabled(QStringLiteral("cmdWriteWBISettings")));
    });
    readPage();
    click(QStringLiteral("cmdWriteWBISettings"));
    // Three read requests plus four write requests.
    QCOMPARE(unlocked.size(), 7);
    QVERIFY(!unlocked.contains(true));
    QVERIFY(enabled(QStringLiteral("cmdReadWBISettings")) && enabled(QStringLiteral("cmdWriteWBISettings")));
}

void TestWebSecurity::gatingAndDisconnect()
{
    setLevels(kFF, kZero, kSomeHash);
    // isEnabledTo(frame) ignores the frame's own state, so it shows the label's own gate.
    QVERIFY(!w<QWidget>("lblWebSecurityEnable")->isEnabledTo(w<QWidget>("fraSecuritySettings")));
    connectAndOpen();
    // The network read opens the label; this tab's change opens no frame.
    QVERIFY(w<QWidget>("lblWebSecurityEnable")->isEnabledTo(w<QWidget>("fraSecuritySettings")));
    QVERIFY(!enabled(QStringLiteral("fraSecuritySettings")));
    readPage();
    QVERIFY(enabled(QStringLiteral("fraSecuritySettings")));
    window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
    // Leaving the tab and coming back disables the frame again until the next read.
    window->tabs()->setCurrentIndex(int(Tab::WebBrowserSecurity));
    QVERIFY(!enabled(QStringLiteral("fraSecuritySettings")));

    click(QStringLiteral("cmdDisconnect"));
    // Disconnecting empties every box, unticks every Disabled box and unlocks each password box.
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(password(k)->text(), QString());
        QVERIFY(!disabled(k)->isChecked());
        QVERIFY(password(k)->isEnabledTo(w<QWidget>("fraSecuritySettings")));
    }
    QVERIFY(!page()->placeholderShown());
    QVERIFY(!w<QWidget>("lblWebSecurityEnable")->isEnabledTo(w<QWidget>("fraSecuritySettings")));
    QVERIFY(!w<QWidget>("cmdWriteWBISettings")->isEnabled());
    QVERIFY(!w<QWidget>("fraSecuritySettings")->isEnabled());
}

void TestWebSecurity::demoUnit()
{
    // The demo configuration writes a salt and hashes of the Control and Admin demo passwords.
    loadDemoSecurityConfig(*sim);
    const QByteArray salt = sim->memory(SimProcessor::Display).mid(0x02A0, 16);
    // The demo hashes follow the same salted scheme as the page's, checked against the oracle.
    QCOMPARE(block(0x02C0), oracle("control-demo", salt));
    QCOMPARE(block(0x02D0), oracle("admin-demo", salt));
    connectAndOpen();
    readPage();
    // View reads as no password, while Control and Admin show the placeholder.
    QCOMPARE(password(0)->text(), QString());
    QCOMPARE(password(1)->text(), QStringLiteral("******"));
    QCOMPARE(password(2)->text(), QStringLiteral("******"));
}

// Runs every slot of TestWebSecurity in a QApplication, with init and cleanup around each data
// row.
QTEST_MAIN(TestWebSecurity)
#include "tst_websecurity.moc"
