/*
 * Keeps one process-wide Services record, created on first use around static real implementations;
 * the accessors read it and ScopedServices changes it.
 */
#include "ui/services.h"

#include "ui/messages.h"
#include "ui/modalrunner.h"

namespace {

Services& current()
{
    static BoxMessages realMessages;
    static ExecModalRunner realRunner;
    static Services services{&realMessages, &realRunner};
    return services;
}

} // namespace

const Services& services()
{
    return current();
}

Messages& messages()
{
    return *current().messages;
}

ModalRunner& modalRunner()
{
    return *current().modalRunner;
}

ScopedServices::ScopedServices(Services replacement) : m_previous(current())
{
    if (replacement.messages)
        current().messages = replacement.messages;
    if (replacement.modalRunner)
        current().modalRunner = replacement.modalRunner;
}

// Copies back the whole saved record, so nested scopes must end in the reverse order of their
// creation.
ScopedServices::~ScopedServices()
{
    current() = m_previous;
}
