/*
 * Shows each prompt as a Qt modal dialog over the widget given to setParentWidget.
 */
#pragma once

#include "link/prompts.h"

class QWidget;

// The real prompts: Qt's modal dialogs over the main window.
class QtPrompts : public Prompts
{
public:
    // main calls this after building the window, which needs the prompts first.
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    void message(const QString &text, const QString &title, Icon icon) override;
    bool question(const QString &text, const QString &title) override;
    QString openFileName(const QString &caption, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &filter, const QString &defaultSuffix) override;
    void beep() override;

private:
    // Stays null until setParentWidget, so a dialog shown before that has no parent window.
    QWidget *m_parent = nullptr;
};
