#pragma once

#include "webservice/XmlElement.h"

#include <QList>

// The open elements of the body part being written; the last pushed is the top.
namespace webservice {

class Stack {
public:
    void Push(XmlElement* element) { m_elements.append(element); }
    // Peek and Pop on an empty stack give nothing rather than fail.
    XmlElement* Peek() const { return m_elements.isEmpty() ? nullptr : m_elements.last(); }
    XmlElement* Pop() { return m_elements.isEmpty() ? nullptr : m_elements.takeLast(); }
    qint16 Count() const { return static_cast<qint16>(m_elements.size()); }

private:
    QList<XmlElement*> m_elements;
};

} // namespace webservice
