// Argument parsing and dispatch. Numbers are values wherever they stand: an
// argument is an option only when it starts with "--" (or is "-" followed by
// something that is not a digit), and "--" ends the options.
#include <string_view>
#include <vector>

#include "Version.h"
#include "catalogue/Catalogue.h"
#include "cli/Cli.h"
#include "cli/ReasonText.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"

namespace cli {
namespace {

// A lone "-" is too short to be an option, and a digit after the dash makes a number: "-250" stays
// an operand, while "-h" is an option. "--" passes this test too, so Main must look for it first.
bool IsOption(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  return arg[1] == '-' || !(arg[1] >= '0' && arg[1] <= '9');
}

}  // namespace

bool Print(std::string_view text) { return platform::WriteText(platform::Stream::kOut, text); }

void PrintError(std::string_view text) { (void)platform::WriteText(platform::Stream::kErr, text); }

int UsageError(const std::string& reason) {
  PrintError("tessary-cli: " + reason + " (try --help)\n");
  return kExitUsage;
}

int Failure(const std::string& reason) {
  PrintError("tessary-cli: " + reason + "\n");
  return kExitFailed;
}

bool TakeFlag(Invocation* inv, std::string_view flag) {
  const size_t before = inv->flags.size();
  std::erase(inv->flags, flag);
  return inv->flags.size() != before;
}

// Removes every occurrence of the option, so a repeated one leaves a single value. Without a match
// *value is untouched and a caller's default survives.
bool TakeValue(Invocation* inv, std::string_view option, std::string* value) {
  bool found = false;
  std::erase_if(inv->values, [&](const std::pair<std::string, std::string>& v) {
    if (v.first != option) return false;
    *value = v.second;
    found = true;
    return true;
  });
  return found;
}

bool ParseInt32(const std::string& text, int32_t* value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    // Tested after each digit, so the 64-bit magnitude cannot overflow however long the text is.
    // One more than INT32_MAX is let through because -2147483648 needs it.
    if (magnitude > int64_t{INT32_MAX} + 1) return false;
  }
  const int64_t v = negative ? -magnitude : magnitude;
  // Without a minus sign that extra magnitude does not fit: "2147483648" passes the loop and is
  // refused here.
  if (v > INT32_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool DatabasePathFor(const Invocation& inv, std::string* path) {
  if (!inv.db.empty()) {
    *path = inv.db;
    return true;
  }
  return DefaultDatabasePath(path);
}

bool DatabasePathOrFailure(const Invocation& inv, std::string* path, int* exitCode) {
  if (DatabasePathFor(inv, path)) return true;
  *exitCode = Failure(
      "cannot tell where this copy keeps its catalogue: neither the program's folder nor the "
      "user's data folder was found (use --db FILE)");
  return false;
}

// With keep, the filter goes to LoadValidatedPart; without it the whole database is loaded and
// then validated in a separate step. *out is set only on success, *exitCode only on failure.
bool OpenCatalogue(const Invocation& inv, TessaryHost* host, bool missingIsEmpty,
                   std::unique_ptr<CTileCatalogue>* out, int* exitCode,
                   const RecordFilter* keep) {
  std::string db;
  if (!DatabasePathOrFailure(inv, &db, exitCode)) return false;
  auto catalogue = std::make_unique<CTileCatalogue>(host, db);
  int oldVersion = 0;
  Reason why = Reason::kNone;
  const int loaded = keep ? catalogue->LoadValidatedPart(db.c_str(), *keep, &why)
                         : catalogue->LoadDatabase(db.c_str(), &oldVersion, &why);
  if (!loaded) {
    if (why != Reason::kCatalogueMissing) {
      *exitCode = Failure(db + " cannot be read as a catalogue: " + std::string(ReasonText(why)) +
                          "; it was left as it is");
      return false;
    }
    // With missingIsEmpty an absent catalogue is no error: the object just built goes to the
    // caller although its load found nothing.
    if (!missingIsEmpty) {
      *exitCode = Failure("no catalogue at " + db + " (scan a folder into it first)");
      return false;
    }
  }
  if (!keep) catalogue->ValidateDatabase();
  *out = std::move(catalogue);
  return true;
}

// Walks the arguments once, left to right. --db is recognised only before the command; after it,
// options and operands are gathered into inv. The command runs only when the whole line has
// parsed, so a late mistake stops it before it starts.
int Main(const std::vector<std::string>& argv) {
  const size_t argc = argv.size();
  // The version stands alone: anything beside it is a mistake worth telling.
  if (argc > 1 && argv[1] == "--version") {
    if (argc > 2) return UsageError("--version takes no operand");
    return Print("tessary-cli " TESSARY_VERSION "\n") ? kExitOk : kExitFailed;
  }
  Invocation inv;
  const Command* command = nullptr;
  bool optionsEnded = false;
  for (size_t i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      // The marker itself is dropped. A second "--" is an ordinary argument, and the command may
      // still follow the first.
      optionsEnded = true;
    } else if (!optionsEnded && IsOption(arg)) {
      if (arg == "-h" || arg == "--help") {
        return PrintUsage(inv, command);
      } else if (arg == "--version" && !command) {
        return UsageError("--version takes no operand");
      } else if (arg == "--db" && !command) {
        if (i + 1 >= argc) return UsageError("--db needs a file");
        // Taken whatever it looks like, so a file name that starts with a dash works here.
        inv.db = argv[++i];
        if (inv.db.empty()) return UsageError("--db needs a file");
      } else if (command && TakesValue(command->name, arg.substr(0, arg.find('=')))) {
        // Only the first equals sign splits: "--name=a=b" gives "--name" and "a=b", and "--name="
        // gives an empty value.
        const size_t equals = arg.find('=');
        if (equals != std::string::npos) {
          inv.values.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
        } else if (i + 1 < argc) {
          inv.values.emplace_back(arg, argv[++i]);
        } else {
          return UsageError(arg + " needs a value");
        }
      } else if (command) {
        // Kept whole and unjudged, even as "--flag=x"; the command receives it in inv.
        inv.flags.push_back(arg);
      } else {
        return UsageError("unknown option " + arg);
      }
    } else if (!command) {
      command = FindCommand(arg);
      if (!command) return UsageError("unknown command " + arg);
    } else {
      inv.args.push_back(arg);
    }
  }
  if (!command) return UsageError("no command");
  return command->run(inv);
}

}  // namespace cli

int main(int argc, char** argv) {
  std::vector<std::string> args;
  // Arguments that cannot be read give kExitFailed, not kExitUsage: nothing the user typed has
  // been judged yet.
  if (!platform::CommandLineArguments(argc, argv, &args)) {
    cli::PrintError("tessary-cli: cannot read the command line\n");
    return cli::kExitFailed;
  }
  return cli::Main(args);
}
