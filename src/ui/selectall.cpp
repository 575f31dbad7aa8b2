#include "ui/selectall.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

class SelectAllFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // A mouse press that gave the focus would clear the selection
            // again, so select once the press has been handled.
            QPointer<QLineEdit> box = qobject_cast<QLineEdit *>(watched);
            QTimer::singleShot(0, this, [box] {
                if (box)
                    SelectAllText(box);
            });
        }
        return false;
    }
};

} // namespace

void SelectAllText(QLineEdit *box)
{
    box->setSelection(0, static_cast<int>(box->text().size()));
}

void selectAllOnFocus(QLineEdit *box)
{
    box->installEventFilter(new SelectAllFilter(box));
}
