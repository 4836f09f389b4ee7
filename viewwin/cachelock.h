// The user directory's cache file ("viewwin.CA") is shared by every run of the viewer, and batch
// conversion starts many at once: whatever reads and writes it holds this lock, so one run
// builds a missing cache while the others wait and then read it whole.
#pragma once

class VwCacheLock {
 public:
  VwCacheLock();
  ~VwCacheLock();
  VwCacheLock(const VwCacheLock&) = delete;
  VwCacheLock& operator=(const VwCacheLock&) = delete;
};
