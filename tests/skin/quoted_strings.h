// The English texts the launcher must show at these string numbers.
// Where wholeText is false, the text given is only how the string
// begins; kQuotedFragments lists further wording that such a string
// must contain.
#pragma once

namespace test {

struct QuotedString {
  int number;
  const char* text;
  bool wholeText;  // false: the text is only the start of the string
};

inline const QuotedString kQuotedStrings[] = {
    {2, "Game Launcher", true},
    {3, "Are you sure?", true},
    {4, "Downloading: %.1f KB of %.1f KB completed...", true},
    {5, "Downloading: %.1f KB completed...", true},
    {6, "System error code", true},
    {7, "System error description", true},
    {8, "%.1f%%", true},
    {9, "%.1f%% (Pause)", true},
    {10, "Show", true},
    {11, "Hide", true},
    {12, "Exit", true},
    {13, "Pause", true},
    {14, "Continue", true},
    {15, "New version of game client downloaded successfully.\n", false},
    {16, "Unpacking %d%s", true},
    {17, "%d%s completed...", true},
    {18, "Connecting...", true},
    {19, "Invalid update package", true},
    {20, "Unable to unpack updates", true},
    {21, "Invalid update information", true},
    {22, "Insufficient disk space", true},
    {23,
        "%s Game Client is taking too long to start and will be closed.\n",
        false},
    {24, "Select installation folder", true},
    {26, "Network error", true},
    {27, "HTTP status code", true},
    {28, "System error code", true},
    {29, "System error description", true},
    {30, "Server answer is unexpected", true},
    {32,
        "The server is temporarily unable to service your request due to "
        "maintenance downtime or capacity problems. Please try again later.",
        true},
    {33, "We are working to bring the site back", true},
    {37, "Attempt #%d", true},
    {38, "Please wait...", true},
    {39, "Cannot create file: %s", true},
    {40,
        "CRC check failed\n"
        "One or more files were corrupted during downloading.\n"
        "Press [RETRY] to download corrupted files again.",
        true},
    {41, "STEP %d/%d", true},
    {42, "I disagree", true},
    {43, "I agree", true},
    {44, "< Back", true},
    {45, "Next >", true},
    {46, "Back", true},
    {47, "Next", true},
    {48, "Cancel", true},
    {49, "Change", true},
    {50, "Portable", true},
    {52, "Create desktop shortcuts", true},
    {53, "Create start menu shortcuts", true},
    {54, "Launch", true},
    {55, "Yes", true},
    {56, "No", true},
    {57, "Ok", true},
    {58, "Retry", true},
    {59, "Uninstall", true},
    {60, "Close", true},
    {61, "?", true},
    {62, "Installation settings", true},
    {63, "Browse", true},
    {64, "Install", true},
    {65, "Please read Terms and Conditions", true},
    {66, "Ready to install", true},
    {69, "For portable installation", false},
    {70, "You don't have rights\n", false},
    {71, "Unable init net transport", true},
    {72, "Terms and Conditions", true},
    {73, "Checking for Updates", true},
    {74, "Destination Folder", true},
    {75, "Downloading", true},
    {76, "Launch", true},
    {77, "Launching", true},
    {78, "Uninstalling", true},
    {79, "Create Icons", true},
    {80, "Preparing", true},
    {81, "Additional applications", true},
    {82, "Getting Server Info", true},
    {83, "Updating Icons", true},
    {84, "Restarting", true},
    {85, "Initializing", true},
    {86, "Installing", true},
    {87, "Updating", true},
    {88, "Waiting Client Data", true},
    {89, "Click [Launch] button to run application now.", true},
    {90, "Installation completed", true},
    {91, "The Program will be installed in:", true},
    {92, "Do you really want to uninstall?", true},
    {93, "Unable to create destination directory", true},
    {94, "Can't start updated launcher", true},
    {96, "Can't create temporary installer copy.", true},
    {97, "Can't start temporary installer copy.", true},
    {98, "Uninstaller", true},
    {99, "Uninstall completed with errors.", true},
    {100, "Uninstall completed.", true},
    {101, "Installer error.", true},
    {105, "Can't start launcher assistant.", false},
    {106, "Can't start launcher assistant.", false},
    {107, "Cant't prepare data for install", true},
    {108, "Cant't prepare destination directory", true},
    {109, "You have reached maximum number of %s game clients: 10.\n", false},
    {111, "Launcher", true},
    {112, "Please check with our support an accessible server URL:", true},
    {113,
        "A required Windows Update KB2999226 is missing from your system.\n",
        false},
    {114,
        "A required Windows Update KB2999226 is missing from your system.\n",
        false},
    {115, "KB2999226 downloading failed.", true},
    {116, "KB2999226 installation failed.", true},
    {117, "Download KB2999226 from the website", true},
};

struct QuotedFragment {
  int number;
  const char* text;  // appears somewhere in the English string
};

inline const QuotedFragment kQuotedFragments[] = {
    {105, "invalid administrator name or password."},
    {106, "UAC service in your system has been turned off."},
};

}  // namespace test
