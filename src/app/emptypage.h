#pragma once

#include "ui/page.h"

// A tab whose page holds nothing (the Invisible Storage tab).
class EmptyPage : public Page
{
    Q_OBJECT
public:
    EmptyPage(PageHost &host, QString caption) : Page(host), m_caption(std::move(caption)) {}
    QString tabCaption() const override { return m_caption; }

private:
    QString m_caption;
};
