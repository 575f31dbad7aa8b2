#include "app/pages.h"

#include "app/emptypage.h"
#include "power/changeoverpage.h"
#include "power/onewirepage.h"
#include "settings/networkpage.h"

Pages createPages(PageHost &host)
{
    Pages pages;
    pages.network = new NetworkPage(host);
    pages.all = {
        pages.network,
        new EmptyPage(host, QStringLiteral("TCP Port Privileges"), {QStringLiteral("fraTcpControlSettings")}),
        new EmptyPage(host, QStringLiteral("Web Browser Security"), {QStringLiteral("fraSecuritySettings")}),
        new EmptyPage(host, QStringLiteral("Channel Names")),
        new EmptyPage(host, QStringLiteral("Macro Triggers")),
        new OneWirePage(host),
        new ChangeoverPage(host),
        new EmptyPage(host, QStringLiteral("Firmware Versions")),
        new EmptyPage(host, QStringLiteral("Invisible Storage")),
    };
    return pages;
}
