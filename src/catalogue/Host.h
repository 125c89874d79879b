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

  // A scan has waited a moment for another program to finish writing the
  // catalogue at databasePath, and keeps waiting (catalogue/WriterLock.h).
  virtual void ShowWaitingForWriter(std::string_view databasePath) { (void)databasePath; }
  // The catalogue's file system keeps no locks: this scan writes it without
  // one, and a program writing it at the same time could lose its records.
  virtual void ShowUnprotectedWrite(std::string_view databasePath) { (void)databasePath; }

  // The number of catalogue records changed to `count` during a scan.
  virtual void ShowCount(int32_t count) { (void)count; }

  // The chain of folders in use, each folder text followed by " + ".
  virtual void ShowDirectoryList(std::string_view chain) { (void)chain; }
};
