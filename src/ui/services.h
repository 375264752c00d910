#pragma once

class Messages;
class ModalRunner;

// The process-wide services that windows use to talk to the user. By default they are the real
// ones (message boxes, exec()); tests install scripted ones with ScopedServices.
struct Services
{
    Messages* messages = nullptr;
    ModalRunner* modalRunner = nullptr;
};

// The services in force. Never null members.
const Services& services();
Messages& messages();
ModalRunner& modalRunner();

// Installs other services for its lifetime and restores the previous ones afterwards.
// A null member keeps the service in force.
class ScopedServices
{
public:
    explicit ScopedServices(Services replacement);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services m_previous;
};
