#pragma once

#include "app/frmmainform.h"
#include "sim/handlers.h"
#include "sim/simulatedunit.h"
#include "support/recordingprompts.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>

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
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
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
