#pragma once

#include "ui/controls.h"
#include "ui/page.h"

#include <QGroupBox>
#include <QVBoxLayout>

// A tab whose page holds nothing yet but the frames other pages enable.
class EmptyPage : public Page
{
    Q_OBJECT
public:
    EmptyPage(PageHost &host, QString caption, const QStringList &frames = {})
        : Page(host), m_caption(std::move(caption))
    {
        auto *layout = new QVBoxLayout(this);
        for (const QString &name : frames)
            layout->addWidget(makeNamed<QGroupBox>(name, this));
        layout->addStretch(1);
    }
    QString tabCaption() const override { return m_caption; }
    void onDisconnect() override
    {
        for (QGroupBox *frame : findChildren<QGroupBox *>())
            frame->setEnabled(false);
    }

private:
    QString m_caption;
};
