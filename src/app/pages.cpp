#include "app/pages.h"

#include "app/emptypage.h"
#include "settings/networkpage.h"
#include "settings/privilegespage.h"
#include "settings/webpage.h"

Pages createPages(PageHost &host)
{
    Pages pages;
    pages.network = new NetworkPage(host);
    pages.all = {
        pages.network,
        new PrivilegesPage(host),
        new WebSecurityPage(host),
        new EmptyPage(host, QStringLiteral("Channel Names")),
        new EmptyPage(host, QStringLiteral("Macro Triggers")),
        new EmptyPage(host, QStringLiteral("1-Wire Settings")),
        new EmptyPage(host, QStringLiteral("Changeover Options")),
        new EmptyPage(host, QStringLiteral("Firmware Versions")),
        new EmptyPage(host, QStringLiteral("Invisible Storage")),
    };
    return pages;
}
