#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

// How tests reach a window's controls: by the name the design gives each one,
// which the window keeps as the control's object name. Windows keep their
// controls private, so a layout change never ripples into the tests.
namespace testsupport {

// The one object of type T named `name` below `root` (at any depth). A name
// that is missing, or that two controls carry, ends the test program with a
// message naming it: a test must never go on with the wrong control.
template <typename T>
T* control(const QObject* root, const QString& name)
{
    const QList<T*> found = root->findChildren<T*>(name);
    if (found.size() != 1) {
        const QByteArray rootName =
            root->objectName().isEmpty() ? QByteArray(root->metaObject()->className()) : root->objectName().toUtf8();
        qFatal("control: %s named \"%s\" under %s: %s", T::staticMetaObject.className(), qPrintable(name),
               rootName.constData(), found.isEmpty() ? "none" : "more than one");
    }
    return found.front();
}

template <typename T>
T* control(const QObject& root, const QString& name)
{
    return control<T>(&root, name);
}

// Item i of a control array, named "<name>_<i>" (Option2_0, Option2_1, ...).
template <typename T>
T* control(const QObject& root, const QString& name, int index)
{
    return control<T>(&root, QStringLiteral("%1_%2").arg(name).arg(index));
}

// Whether some object of type T below `root` carries the name.
template <typename T>
bool hasControl(const QObject& root, const QString& name)
{
    return !root.findChildren<T*>(name).isEmpty();
}

} // namespace testsupport
