/*
 * Stores a borrowed document pointer with a moved-in payload, which the first TakePayload empties
 * for later callers.
 */
#include "kernel/CHmCustomEvent.h"

#include <utility>

CHmCustomEvent::CHmCustomEvent(CHmDocument* document, int type, QVariant payload)
    : QEvent(static_cast<QEvent::Type>(type)), m_document(document), m_payload(std::move(payload))
{
}

CHmCustomEvent::~CHmCustomEvent() = default;

QVariant CHmCustomEvent::TakePayload()
{
    return std::exchange(m_payload, QVariant());
}
