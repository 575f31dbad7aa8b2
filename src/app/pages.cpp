/*
 * Builds the nine tab pages against one host and lists them in tab order in all. The network,
 * channel-names and macro-triggers pages are also kept in typed fields, so callers can reach them
 * without searching the list.
 */
#include "app/pages.h"

#include "app/emptypage.h"
#include "firmware/firmwarepage.h"
#include "power/changeoverpage.h"
#include "power/channelnamespage.h"
#include "power/macrotriggerspage.h"
#include "power/onewirepage.h"
#include "settings/networkpage.h"
#include "settings/privilegespage.h"
#include "settings/webpage.h"

Pages createPages(PageHost &host)
{
    Pages pages;
    pages.network = new NetworkPage(host);
    pages.channelNames = new ChannelNamesPage(host);
    pages.macroTriggers = new MacroTriggersPage(host);
    // The three typed pages go into the list as the objects already stored, so a field and its
    // list entry are the same page.
    pages.all = {
        pages.network,
        new PrivilegesPage(host),
        new WebSecurityPage(host),
        pages.channelNames,
        pages.macroTriggers,
        new OneWirePage(host),
        new ChangeoverPage(host),
        new FirmwarePage(host),
        new EmptyPage(host, QStringLiteral("Invisible Storage")),
    };
    return pages;
}
