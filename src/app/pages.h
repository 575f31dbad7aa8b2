#pragma once

#include <QList>

class ChannelNamesPage;
class MacroTriggersPage;
class NetworkPage;
class Page;
class PageHost;

struct Pages
{
    QList<Page *> all; // the nine pages, in tab order
    // The page whose read the connection arms and whose control ports name
    // the connection.
    NetworkPage *network = nullptr;
    // The pages whose boxes the macro editor reads and fills.
    ChannelNamesPage *channelNames = nullptr;
    MacroTriggersPage *macroTriggers = nullptr;
};

Pages createPages(PageHost &host);
