// The calling convention of the control-program services, over the fake drive table.
#include <gtest/gtest.h>

#include <cstring>

#include "fake_platform.h"
#include "search_request.h"
#include "services.h"

namespace {

// Calls the services against a FakePlatform, whose drives[3] is drive C:, and checks both the
// returned code and what comes back through the pointers. Length and count work in both
// directions: they carry the caller's room or request in and the result out. A value left by one
// call is therefore the input of the next, and the tests set it again wherever that would change
// the outcome. Search handles tie DosFindFirst, DosFindNext and DosFindClose together, with
// open_searches() showing whether one is still held.
TEST(DosServices, CurrentDirectoryThatDoesNotFitSaysHowMuchRoomItNeeds) {
  FakePlatform fake;
  fake.drives.drives[3].current = {"OS2", "SYSTEM"};
  char buffer[16];
  // Less than the array really holds, so the refusal must come from the stated length.
  uint16_t length = 8;
  EXPECT_EQ(DosQCurDir(0, buffer, &length), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(length, 11);  // "OS2\SYSTEM" and its terminator
  length = sizeof buffer;
  EXPECT_EQ(DosQCurDir(0, buffer, &length), NO_ERROR);
  EXPECT_STREQ(buffer, "OS2\\SYSTEM");
  // Success counts the characters alone, 3 + 1 + 6 = 10, while the refusal above counted the
  // terminator too.
  EXPECT_EQ(length, 10);
  EXPECT_EQ(DosQCurDir(9, buffer, &length), ERROR_INVALID_DRIVE);
}

TEST(DosServices, SearchesKeepHandlesUntilClosedAndLeaveNoneWhenNothingMatches) {
  FakePlatform fake;
  fake.drives.drives[3].root.children = {FakeEntry("A.C"), FakeEntry("B.C")};
  HDIR handle = HDIR_CREATE;
  FILEFINDBUF found;
  uint16_t count = 1;
  EXPECT_EQ(DosFindFirst(parse_search_request("C:\\*.C", PathForms::posix), &handle, 0x16, &found,
                         sizeof found, &count, nullptr),
            NO_ERROR);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(found.achName, "A.C");
  EXPECT_EQ(found.cchName, 3);
  EXPECT_EQ(fake.drives.open_searches(), 1);
  EXPECT_EQ(DosFindNext(handle, &found, sizeof found, &count), NO_ERROR);
  EXPECT_STREQ(found.achName, "B.C");
  EXPECT_EQ(DosFindNext(handle, &found, sizeof found, &count), ERROR_NO_MORE_FILES);
  EXPECT_EQ(count, 0);
  // Running out of entries does not release the handle; the close still has to succeed.
  EXPECT_EQ(DosFindClose(handle), NO_ERROR);
  EXPECT_EQ(fake.drives.open_searches(), 0);
  EXPECT_EQ(DosFindClose(handle), ERROR_INVALID_HANDLE);

  HDIR none = HDIR_CREATE;
  count = 1;
  EXPECT_EQ(DosFindFirst(parse_search_request("C:\\*.X", PathForms::posix), &none, 0x16, &found,
                         sizeof found, &count, nullptr),
            ERROR_NO_MORE_FILES);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(fake.drives.open_searches(), 0);
  // The failed search left 0 here, and a zero count can itself be refused as an invalid parameter,
  // so 1 is restored to make the 12-byte buffer the cause.
  count = 1;
  EXPECT_EQ(DosFindFirst(parse_search_request("C:\\*.C", PathForms::posix), &none, 0x16, &found, 12,
                         &count, nullptr),
            ERROR_INVALID_PARAMETER);
}

// Entries handed over a buffer of them at a time: as many as the count asks for, fewer only at
// the end, and none past it; a buffer too short for its count is refused.
TEST(DosServices, SearchesHandOverAsManyEntriesAsTheBufferHolds) {
  FakePlatform fake;
  for (const char* name : {"A.C", "B.C", "C.C", "D.C", "E.C"})
    fake.drives.drives[3].root.children.push_back(FakeEntry(name));
  HDIR handle = HDIR_CREATE;
  FILEFINDBUF found[3];
  uint16_t count = 2;
  EXPECT_EQ(DosFindFirst(parse_search_request("C:\\*.C", PathForms::posix), &handle, 0x16, found,
                         sizeof found, &count, nullptr),
            NO_ERROR);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(found[1].achName, "B.C");
  // Two entries are already taken, so this request ends exactly on the fifth; the end is reported
  // only by the next call.
  count = 3;
  EXPECT_EQ(DosFindNext(handle, found, sizeof found, &count), NO_ERROR);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(found[0].achName, "C.C");
  EXPECT_STREQ(found[2].achName, "E.C");
  count = 3;
  EXPECT_EQ(DosFindNext(handle, found, sizeof found, &count), ERROR_NO_MORE_FILES);
  EXPECT_EQ(count, 0);
  // Zero asks for nothing and 4 exceeds the three-element buffer. The search is already exhausted,
  // so these checks must come before ERROR_NO_MORE_FILES.
  for (uint16_t refused : {0, 4}) {
    count = refused;
    EXPECT_EQ(DosFindNext(handle, found, sizeof found, &count), ERROR_INVALID_PARAMETER) << refused;
  }
  EXPECT_EQ(DosFindClose(handle), NO_ERROR);

  // Fewer than asked for at once: the whole search in one call.
  HDIR whole = HDIR_CREATE;
  FILEFINDBUF all[8];
  count = 8;
  EXPECT_EQ(DosFindFirst(parse_search_request("C:\\*.C", PathForms::posix), &whole, 0x16, all,
                         sizeof all, &count, nullptr),
            NO_ERROR);
  EXPECT_EQ(count, 5);
  EXPECT_STREQ(all[4].achName, "E.C");
  EXPECT_EQ(DosFindClose(whole), NO_ERROR);
}

TEST(DosServices, AllocationUnitsBecomeSectorsOf512BytesWhereTheyHoldThem) {
  FakePlatform fake;
  // Each row is the unit in bytes, then the sector size and sectors per unit, whose product is the
  // unit: 4096 = 512 * 8. As 1000 is no multiple of 512, it becomes one sector of 1000.
  const std::pair<uint64_t, std::pair<uint16_t, uint32_t>> rows[] = {
      {4096, {512, 8}}, {512, {512, 1}}, {1000, {1000, 1}}, {0, {512, 0}}};
  for (const auto& [unit, expected] : rows) {
    fake.drives.drives[3].space = DriveSpace{7, unit, 100, 40};
    FSALLOCATE info;
    EXPECT_EQ(DosQFSInfo(3, 1, &info, sizeof info), NO_ERROR);
    EXPECT_EQ(info.cbSector, expected.first) << unit;
    EXPECT_EQ(info.cSectorUnit, expected.second) << unit;
    EXPECT_EQ(info.cUnit, 100u);
    EXPECT_EQ(info.cUnitAvail, 40u);
  }
  FSALLOCATE info;
  EXPECT_EQ(DosQFSInfo(9, 1, &info, sizeof info), ERROR_INVALID_DRIVE);
  EXPECT_EQ(info.cUnit, 0u);
}

}  // namespace
