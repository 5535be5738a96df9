<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>AccentTheme</name>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pink</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Graphite</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppAppearance</name>
    <message>
        <source>Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppDelegate</name>
    <message>
        <source>Brimwell %1 is available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pasted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied as plain text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn on auto-paste to paste the stack</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pasting %1 item</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Pasting %n items</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Brimwell is in the system tray; %1 opens the history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No system tray: %1 or running brimwell opens the history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the clip did not arrive whole</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CardContent</name>
    <message>
        <source>RTF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CardContextMenu</name>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste as Plain Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy as Plain Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove from Paste Stack</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to Paste Stack</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unpin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CardOcrBadge</name>
    <message>
        <source>Text in this image is searchable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CardView</name>
    <message>
        <source>pinned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>number %1 in the paste stack</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FilterTabs</name>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GearMenu</name>
    <message>
        <source>Settings…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear History…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Brimwell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings, pausing, clearing the history and quitting</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeneralSettingsState</name>
    <message>
        <source>Open at login is unavailable: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 accent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimwell %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimwell %1 is available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryListModel</name>
    <message>
        <source>%1, %2</source>
        <comment>clip title, kind</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2, from %3</source>
        <comment>clip title, kind, app name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>formatted text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>image</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>other content</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryPanelController</name>
    <message>
        <source>Brimwell history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause Recording</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistorySettingsState</name>
    <message>
        <source>Never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 months</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 year</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n days</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln clips</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryViewModel</name>
    <message>
        <source>Pinned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageOCR</name>
    <message>
        <source>Text recognition is unavailable: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageBoxDialogs</name>
    <message>
        <source>Brimwell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open the clipboard history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear clipboard history?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pinned items are kept. This cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Including Pinned</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QuickLookController</name>
    <message>
        <source>Open in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RelativeTime</name>
    <message>
        <source>now</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%nm ago</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nh ago</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nd ago</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SearchCapsule</name>
    <message>
        <source>Search clipboard</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingLabel</name>
    <message>
        <source>More about %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsAppChooser</name>
    <message>
        <source>Choose an App</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose an app whose copies Brimwell should never save.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search apps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsExcludedAppRow</name>
    <message>
        <source>Not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop ignoring this app</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, not installed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsGeneralTab</name>
    <message>
        <source>Open Brimwell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press this shortcut in any app to open your clipboard history. Click the field and type a new shortcut to change it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop does not let apps set their own shortcut. Bind the command brimwell to a shortcut in your desktop&apos;s keyboard settings: it opens the history, and pressing the shortcut again closes it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste into the front app</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choosing a clip pastes it straight into the app you were using. Turn this off to just copy the clip, then paste it yourself with Ctrl+V.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permission to paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some desktops have to allow Brimwell to press the paste keys for you. Until yours does, choosing a clip copies it and you paste with Ctrl+V.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow Pasting…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always paste as plain text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drops fonts, colours and links when pasting. To do this for one paste only, press Alt+Shift+Return instead of Return.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Theme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System follows your desktop&apos;s light or dark setting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accent colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Used for the selected clip and highlights. System uses your desktop&apos;s accent colour.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimwell checks for a new version when it opens and once a day, and tells you when one is out; it never installs anything itself. Every announcement is signed, so only genuine Brimwell releases are offered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn this off to check only when you choose Check for Updates.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsHistoryTab</name>
    <message>
        <source>Keep up to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Once the history is full, the oldest clips are removed to make room. Pinned clips are never removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove clips older than</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clips older than this are removed automatically. Pinned clips are never removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip copies larger than</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Very large copies are not saved, which keeps the history quick. Screenshots are usually well under 10 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep history after restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your history is saved on this computer and comes back after you quit or restart. Turn this off to start with an empty history each time Brimwell opens. Pinned clips are always kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search text inside images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reads the text in copied images, on this computer, so a search can find a screenshot by its words. Nothing is uploaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes saved clips. You can choose whether to keep pinned clips.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear history…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsPrivacyTab</name>
    <message>
        <source>Ignore passwords and other private data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password managers mark what they copy as concealed. Brimwell never saves those copies.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignored apps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copies made while one of these apps is in front are never saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop does not tell Brimwell which app is in front, so ignored apps cannot be recognised here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add app</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose another app…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsSyncTab</name>
    <message>
        <source>Sync text clips between your computers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keeps text, rich text and links in step on every computer that syncs the chosen folder, such as a Syncthing, Nextcloud or Dropbox folder. Images and files stay on each computer, and Brimwell itself sends nothing to a server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsTab</name>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Brimwell Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings sections</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShelfEmptyState</name>
    <message>
        <source>No matches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing pinned yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy anything and it appears here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy anything and it appears here. Open Brimwell with %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing copied yet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShelfRow</name>
    <message>
        <source>Clips</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShortcutRecorder</name>
    <message>
        <source>Shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the new shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to record a shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear the shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Ctrl, Alt or Super in the shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The shortcut could not be saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is taken by another app</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The shortcut works until Brimwell quits, but could not be saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SourceAppCatalog</name>
    <message>
        <source>Unknown app</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StackBar</name>
    <message>
        <source>Stack</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste every clip in the stack, in order (Shift+Return)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear the paste stack</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste stack</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StackChip</name>
    <message>
        <source>%1. %2</source>
        <comment>place in the paste stack, clip title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take out of the stack</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusItemController</name>
    <message>
        <source>Show Clipboard History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear History…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Brimwell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimwell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimwell: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyncController</name>
    <message>
        <source>No folder chosen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a folder your computers share</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder not used: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 other computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n other computers</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>synced %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>starting…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a link, which is not followed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>other users can write to it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it was replaced while it was checked</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyncSettingsState</name>
    <message>
        <source>Choose…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the folder to sync through</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Software Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You&apos;re up to date!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimwell %1 is currently the newest version available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimwell could not check for updates.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimwell %1 is available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download it from its page and install it as you installed Brimwell, or update it with your package manager.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Later</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeController</name>
    <message>
        <source>Brimwell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything you copy, one shelf away.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run brimwell anywhere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your clipboard history opens as a shelf of cards. Set a shortcut for it in Settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press %1 anywhere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your clipboard history opens as a shelf of cards.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lives in the system tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click the paperclip icon any time. Nothing in the task bar.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Runs without a tray icon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop shows no system tray: the shortcut or running brimwell opens the history. Nothing in the task bar.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pastes exactly what you copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text, images, files and app objects come back as they were.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable auto-paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimwell presses Ctrl+V for you in the app you came from; this desktop needs no permission for it. Without auto-paste, choosing a card copies it for you to paste.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Needs your permission to type, so Brimwell can press Ctrl+V for you. Without it, choosing a card copies it for you to paste.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not now</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
