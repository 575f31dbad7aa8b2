#pragma once

#include <QString>
#include <utility>

// Makes a control and gives it its name: the window's name lists, the tests
// and anyone scripting the windows find controls by it.
template <typename T, typename... Args>
T *makeNamed(const QString &name, Args &&...args)
{
    auto *control = new T(std::forward<Args>(args)...);
    control->setObjectName(name);
    return control;
}
