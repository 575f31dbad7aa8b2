// norvanta-unit-sim: the simulated unit as a program, for trying the tool
// without a unit on the bench.
#include "sim/handlers.h"
#include "sim/networkhandlers.h"
#include "sim/powerdemo.h"
#include "sim/securitydemo.h"
#include "sim/simulatedunit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "norvanta-unit-sim: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvanta-unit-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated mains power unit on a TCP port."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port to listen on (default 1243)."),
                                        QStringLiteral("N"), QStringLiteral("1243"));
    const QCommandLineOption imageOption(QStringLiteral("image"),
                                         QStringLiteral("Memory image: relay memory, then display memory."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption addressOption(QStringLiteral("address"),
                                           QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                           QStringLiteral("A"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption unitIdOption(QStringLiteral("unit-id"),
                                          QStringLiteral("Unit ID 0 to 97; the unit answers its default addresses as well."),
                                          QStringLiteral("N"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Start as a configured unit instead of an erased one."));
    const QCommandLineOption typeOption(QStringLiteral("unit-type"),
                                        QStringLiteral("single, two-inlet or changeover (default single)."),
                                        QStringLiteral("TYPE"), QStringLiteral("single"));
    parser.addOptions({portOption, imageOption, addressOption, unitIdOption, demoOption, typeOption});
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 0xFFFF)
        return fail(QStringLiteral("the port must be a number from 0 to 65535, not \"%1\".").arg(parser.value(portOption)));
    const QHostAddress address(parser.value(addressOption));
    if (address.isNull())
        return fail(QStringLiteral("\"%1\" is not an IP address.").arg(parser.value(addressOption)));

    const std::unique_ptr<SimulatedUnit> owner = makeSimulatedUnit();
    SimulatedUnit &unit = *owner;
    const QString type = parser.value(typeOption);
    if (type == QLatin1String("single"))
        setSimUnitType(unit, SimUnitType::SingleInlet);
    else if (type == QLatin1String("two-inlet"))
        setSimUnitType(unit, SimUnitType::TwoInlet);
    else if (type == QLatin1String("changeover"))
        setSimUnitType(unit, SimUnitType::Changeover);
    else
        return fail(QStringLiteral("the unit type must be single, two-inlet or changeover, not \"%1\".").arg(type));
    const int unitId = parser.isSet(unitIdOption) ? parser.value(unitIdOption).toInt(&ok) : -1;
    if (parser.isSet(unitIdOption) && (!ok || unitId < 0 || unitId > 0x61))
        return fail(QStringLiteral("the unit ID must be a number from 0 to 97, not \"%1\".")
                        .arg(parser.value(unitIdOption)));

    // Listening comes first: the demo unit's control port A is the port it
    // got, which for port 0 only the listen knows. Nothing is served before
    // the event loop runs, so no client sees the memory half-loaded.
    if (!unit.listen(static_cast<quint16>(port), address))
        return fail(QStringLiteral("cannot listen on %1 port %2: %3")
                        .arg(address.toString())
                        .arg(port)
                        .arg(unit.serverError()));
    if (parser.isSet(demoOption)) {
        loadDemoNetworkConfig(unit, unit.port());
        loadDemoSecurityConfig(unit);
        loadDemoPowerConfig(unit);
    }
    if (parser.isSet(imageOption)) {
        QString error;
        if (!unit.loadImageFile(parser.value(imageOption), &error))
            return fail(error);
    }
    // The tool reads the ID from the unit's record and then addresses the
    // unit there, so the unit answers at the ID its memory holds; an ID
    // given on the command line is written into that record first.
    if (unitId >= 0)
        setRecordedUnitId(unit, static_cast<quint8>(unitId));
    else
        answerAtRecordedUnitId(unit);

    QTextStream(stdout) << "norvanta-unit-sim listening on " << address.toString() << " port " << unit.port()
                        << Qt::endl;
    return QCoreApplication::exec();
}
