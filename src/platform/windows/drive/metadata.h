// What a Windows directory entry tells a search: its attribute bits, size and last write, a
// link taken as what it points to.
#pragma once

#include "dir_read.h"
#include "listed_search.h"
#include "packed_time.h"
#include "win32.h"

// The packed local time of a file time (UTC), by the time zone rules of that date, with the
// packed form's clamps; a time that cannot be converted (or a zero one: not recorded) as the
// earliest.
PackedTime pack_file_time(FILETIME time);

// The rules a file time is taken to local time by, from what the system's zone queries
// answered: the zone's rules for the year of the date, where the system keeps them (the
// dynamic call is there, which Wine lacks, and its query succeeded); else the zone's present
// rules applied to the date; and where the zone cannot be read at all, the system's offset of
// now (FileTimeToLocalFileTime), an hour off across a change of daylight saving time but
// never failing, rather than every date reading as the earliest.
enum class ZoneRules { by_year, present, offset_now };
ZoneRules zone_rules(bool has_dynamic_call, DWORD dynamic_query, DWORD present_query);

// Whether a link leads nowhere, given why its target could not be opened: the target (or its
// network share) is not there, or the links loop. A target that is there but cannot be opened
// (access denied: Windows checks the target's own permissions on the open; a file in use; a
// disk not ready) says nothing about where the link leads, so the link is listed by its own
// attributes (a directory link as a directory), not as a dangling one.
bool target_missing(DWORD open_error);

// What the entry of directory dir tells a search: hidden and system from its own bits; a link
// counts as what it points to (its directory bit, size and time), one that leads nowhere as a
// system entry; a directory has no size.
EntryFacts facts_of(const std::wstring& dir, const RawEntry& entry);
