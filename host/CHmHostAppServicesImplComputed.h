#pragma once

// The values of computed application variables that do not depend on a
// document or a window, as pure functions of what they are computed from.

#include "kernel/CHmString.h"

#include "drawing/OdString.h"
#include "drawing/OdTypes.h"

#include <QString>

#include <vector>

// PLATFORM: the operating system and its version, "Linux Version 6.1", then
// " (x64)", " (x86)" or " (ARM)" for those processor families; empty when
// the version cannot be read. The arguments are what QSysInfo's kernelType,
// kernelVersion and currentCpuArchitecture give.
OdString HmPlatformText(const QString& kernelType, const QString& kernelVersion,
                        const QString& cpuArchitecture);

// TEMPPREFIX: the temporary folder with its trailing separators replaced by
// one native separator; empty stays empty.
OdString HmTempPrefix(const CHmString& tempPath);

// CADPREFIX: every folder of the support search list and then of the
// drivers list that exists now, each followed by ";", the last ";" dropped.
OdString HmCadPrefix(const std::vector<CHmString>& supportPaths,
                      const std::vector<CHmString>& driversPaths);

// ROAMABLEROOTPREFIX: the per-user data folder with one trailing separator,
// native separators; empty when there is no such folder.
OdString HmRoamableRootPrefix(const CHmString& userDataFolder);

// MEMORYSIZE: the memory the process holds now (its resident size), in
// bytes, capped at the largest 32-bit value; 0 when it cannot be read.
OdInt32 HmProcessMemorySize();
