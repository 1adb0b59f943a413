/*
 * Desktop side of the host services: message boxes, external URLs, ending the program and failing
 * its start, with the previous-instance answer taken from the PreviousInstance claim given at
 * construction.
 */
#pragma once

#include "HostServices.h"

class PreviousInstance;

class DesktopHostServices : public HostServices
{
public:
    // The process's single-instance claim answers previousInstanceRunning().
    explicit DesktopHostServices(const PreviousInstance& instance) : m_instance(instance) {}

    void messageBox(const QString& text, Icon icon, const QString& caption) override;
    bool openExternal(const QUrl& url) override;
    void endProgram() override;
    bool programEnding() const override { return m_ending; }
    void failStart(const QString& reason) override;
    bool previousInstanceRunning() const override;

    int exitCode() const { return m_exitCode; }

private:
    // Held by reference, so the PreviousInstance passed to the constructor must outlive this
    // object.
    const PreviousInstance& m_instance;
    // Returned as is by programEnding().
    bool m_ending = false;
    int m_exitCode = 0;
};
