#pragma once

#include "app/frmmainform.h"
#include "sim/handlers.h"
#include "sim/simulatedunit.h"
#include "support/recordingprompts.h"
#include "support/replytimeout.h"
#include "ui/transaction.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

// What the status line says when the command whose progress line is
// `progress` met `fault`: no reply, a denial, or a reply that does not fit.
inline QString failedLine(const QString &progress, SimulatedUnit::FaultKind fault)
{
    switch (fault) {
    case SimulatedUnit::FaultKind::Silence: return progress + kNoReplyText;
    case SimulatedUnit::FaultKind::Deny: return progress + kDeniedText;
    default: return progress + kUnexpectedReplyText;
    }
}

// The real main window and a simulated unit listening on loopback, as each
// window test starts them; a test class inherits it beside QObject.
struct WindowFixture
{
    std::unique_ptr<SimulatedUnit> sim;
    std::unique_ptr<RecordingPrompts> prompts;
    std::unique_ptr<frmMainForm> window;

    // False when the unit cannot listen or the window is never shown.
    bool openWindow()
    {
        // A page that names a control nobody has is a fault, not a skip.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("no control named")));
        sim = makeSimulatedUnit();
        if (!sim->listen())
            return false;
        prompts = std::make_unique<RecordingPrompts>();
        window = std::make_unique<frmMainForm>(*prompts);
        // The field's time-out for every request, but one the unit's fault
        // leaves unanswered.
        auto *timeout = window->findChild<QLineEdit *>(QStringLiteral("txtTimeout"));
        timeOutSilencedRequestsQuickly(window->link(), *sim, [timeout] { return timeout->text(); });
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // Types into a box of the window as a user would: the whole text replaced.
    void typeInto(QLineEdit *box, const QString &value)
    {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, value);
    }

    // Connects to the simulated unit, reads the network settings (which
    // grants write permission) and shows `tab`, as a user would; false when
    // a step does not end as it should. The unit's record starts empty.
    bool connectAndOpen(Tab tab)
    {
        typeInto(window->findChild<QLineEdit *>(QStringLiteral("txtCurrentIPAddress")), QStringLiteral("127.0.0.1"));
        typeInto(window->findChild<QLineEdit *>(QStringLiteral("txtCurrentPort")), QString::number(sim->port()));
        auto *read = window->findChild<QPushButton *>(QStringLiteral("cmdReadNetworkSettings"));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdConnect")), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return read->isEnabled() && sim->hasClient(); }))
            return false;
        QTest::mouseClick(read, Qt::LeftButton);
        if (!window->LoggedIn())
            return false;
        window->tabs()->setCurrentIndex(static_cast<int>(tab));
        sim->clearReceived();
        return true;
    }

    // The payloads the unit received, in order, and those of its memory writes.
    QList<QByteArray> payloads() const
    {
        QList<QByteArray> out;
        for (const auto &f : sim->received())
            out.append(f.payload);
        return out;
    }
    QList<QByteArray> writes() const
    {
        QList<QByteArray> out;
        for (const QByteArray &p : payloads())
            if (p.size() >= 2 && static_cast<quint8>(p.at(1)) == 0x12)
                out.append(p);
        return out;
    }

    void closeWindow()
    {
        window.reset();
        prompts.reset();
        sim.reset();
    }
};
