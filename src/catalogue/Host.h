// What the catalogue and map generation show while they work. The core never
// shows anything itself: its owner implements this (the dialog with widgets,
// the command line by printing, tests by recording). Every method has an
// empty default, so an owner overrides only what it shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Reason.h"

// String resources the core reports by number; MessageText gives the text.
inline constexpr int IDS_NO_MAP = 1;
inline constexpr int IDS_SAVED = 2;

// The text of a string resource, or an empty text for an unknown number.
std::string_view MessageText(int id);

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

  // A message box with an OK button: IDS_NO_MAP from map generation.
  virtual void ShowMessage(int id) { (void)id; }

  // A file was passed over, and why: during a scan, a *.stb file whose head
  // did not load or whose path would not fit a record; during a map, a
  // marked tile that did not load (its area stays colour 0).
  virtual void PassOver(std::string_view path, Reason reason) {
    (void)path;
    (void)reason;
  }

  // A map was written in which `uncovered` of its `pixels` lie under no tile
  // that loaded, and so show colour 0.
  virtual void ShowUncovered(uint64_t uncovered, uint64_t pixels) {
    (void)uncovered;
    (void)pixels;
  }
};
