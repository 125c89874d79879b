// What the catalogue shows while it works: progress only. The core never
// shows anything itself and never calls a front end with a message; what
// happened comes back as a value (platform/Reason.h). Its owner implements
// this (the dialog with widgets, the command line by printing, tests by
// recording). Every method has an empty default, so an owner overrides only
// what it shows.
#pragma once

#include <cstdint>
#include <string_view>

class TessaryHost {
 public:
  virtual ~TessaryHost() = default;

  // A long operation (a folder scan) begins and ends. Every BeginBusy is
  // matched by exactly one EndBusy, on every way out.
  virtual void BeginBusy() {}
  virtual void EndBusy() {}

  // The number of catalogue records changed to `count` during a scan.
  virtual void ShowCount(int32_t count) { (void)count; }

  // The chain of folders in use, each folder text followed by " + ".
  virtual void ShowDirectoryList(std::string_view chain) { (void)chain; }
};
