#pragma once

#include <QList>

class Page;
class PageHost;

// The nine pages of the main window, in tab order.
QList<Page *> createPages(PageHost &host);
