#pragma once

#include <QList>

class NetworkPage;
class Page;
class PageHost;

struct Pages
{
    QList<Page *> all; // the nine pages, in tab order
    // The page whose read the connection arms and whose control ports name
    // the connection.
    NetworkPage *network = nullptr;
};

Pages createPages(PageHost &host);
