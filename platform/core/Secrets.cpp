/*
 * Zeroes text with explicit_bzero, which the compiler may not drop, and clears the process's
 * dumpable flag.
 */
#include "core/Secrets.h"

#include <cstring>

#include <sys/prctl.h>

void Platform::WipeText(QString& text)
{
    if (text.isDetached())
        explicit_bzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text = QString();
}

void Platform::KeepMemoryPrivate()
{
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
