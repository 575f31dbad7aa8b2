#include "app/pages.h"

#include "app/emptypage.h"
#include "settings/networkpage.h"

QList<Page *> createPages(PageHost &host)
{
    return {
        new NetworkPage(host),
        new EmptyPage(host, QStringLiteral("TCP Port Privileges")),
        new EmptyPage(host, QStringLiteral("Web Browser Security")),
        new EmptyPage(host, QStringLiteral("Channel Names")),
        new EmptyPage(host, QStringLiteral("Macro Triggers")),
        new EmptyPage(host, QStringLiteral("1-Wire Settings")),
        new EmptyPage(host, QStringLiteral("Changeover Options")),
        new EmptyPage(host, QStringLiteral("Firmware Versions")),
        new EmptyPage(host, QStringLiteral("Invisible Storage")),
    };
}
