<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AccentTheme</name>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Graphite</source>
        <translation>Graphit</translation>
    </message>
</context>
<context>
    <name>AppAppearance</name>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
</context>
<context>
    <name>AppDelegate</name>
    <message>
        <source>Brimwell %1 is available</source>
        <translation>Brimwell %1 ist verfügbar</translation>
    </message>
    <message>
        <source>Pasted</source>
        <translation>Eingefügt</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Kopiert</translation>
    </message>
    <message>
        <source>Copied as plain text</source>
        <translation>Als reiner Text kopiert</translation>
    </message>
    <message>
        <source>Turn on auto-paste to paste the stack</source>
        <translation>Für den Stapel automatisches Einfügen einschalten</translation>
    </message>
    <message>
        <source>Pasting %1 item</source>
        <translation>%1 Eintrag wird eingefügt</translation>
    </message>
    <message numerus="yes">
        <source>Pasting %n items</source>
        <translation>
            <numerusform>%n Eintrag wird eingefügt</numerusform>
            <numerusform>%n Einträge werden eingefügt</numerusform>
        </translation>
    </message>
    <message>
        <source>Brimwell is in the system tray; %1 opens the history</source>
        <translation>Brimwell ist in der Systemleiste; %1 öffnet den Verlauf</translation>
    </message>
    <message>
        <source>No system tray: %1 or running brimwell opens the history</source>
        <translation>Keine Systemleiste: %1 oder der Befehl brimwell öffnet den Verlauf</translation>
    </message>
    <message>
        <source>the clip did not arrive whole</source>
        <translation>der Eintrag kam nicht vollständig an</translation>
    </message>
</context>
<context>
    <name>CardContent</name>
    <message>
        <source>RTF</source>
        <translation>RTF</translation>
    </message>
    <message>
        <source>Ctrl+%1</source>
        <translation>Strg+%1</translation>
    </message>
</context>
<context>
    <name>CardContextMenu</name>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Paste as Plain Text</source>
        <translation>Als reinen Text einfügen</translation>
    </message>
    <message>
        <source>Copy as Plain Text</source>
        <translation>Als reinen Text kopieren</translation>
    </message>
    <message>
        <source>Remove from Paste Stack</source>
        <translation>Vom Einfügestapel nehmen</translation>
    </message>
    <message>
        <source>Add to Paste Stack</source>
        <translation>Auf den Einfügestapel legen</translation>
    </message>
    <message>
        <source>Unpin</source>
        <translation>Lösen</translation>
    </message>
    <message>
        <source>Pin</source>
        <translation>Anheften</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>CardOcrBadge</name>
    <message>
        <source>Text in this image is searchable</source>
        <translation>Der Text in diesem Bild ist durchsuchbar</translation>
    </message>
</context>
<context>
    <name>CardView</name>
    <message>
        <source>pinned</source>
        <translation>angeheftet</translation>
    </message>
    <message>
        <source>number %1 in the paste stack</source>
        <translation>Nummer %1 im Einfügestapel</translation>
    </message>
</context>
<context>
    <name>FilterTabs</name>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
</context>
<context>
    <name>GearMenu</name>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Settings, pausing, clearing the history and quitting</source>
        <translation>Einstellungen, Pausieren, Verlauf leeren und Beenden</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen…</translation>
    </message>
    <message>
        <source>Clear History…</source>
        <translation>Verlauf leeren…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen…</translation>
    </message>
    <message>
        <source>Quit Brimwell</source>
        <translation>Brimwell beenden</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsState</name>
    <message>
        <source>Open at login is unavailable: %1</source>
        <translation>„Bei der Anmeldung starten“ ist nicht verfügbar: %1</translation>
    </message>
    <message>
        <source>%1 accent</source>
        <translation>Akzentfarbe %1</translation>
    </message>
    <message>
        <source>Update…</source>
        <translation>Aktualisieren…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen…</translation>
    </message>
    <message>
        <source>Brimwell %1</source>
        <translation>Brimwell %1</translation>
    </message>
    <message>
        <source>Brimwell %1 is available</source>
        <translation>Brimwell %1 ist verfügbar</translation>
    </message>
</context>
<context>
    <name>HistoryListModel</name>
    <message>
        <source>%1, %2</source>
        <comment>clip title, kind</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1, %2, from %3</source>
        <comment>clip title, kind, app name</comment>
        <translation>%1, %2, aus %3</translation>
    </message>
    <message>
        <source>link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>formatted text</source>
        <translation>formatierter Text</translation>
    </message>
    <message>
        <source>image</source>
        <translation>Bild</translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>other content</source>
        <translation>anderer Inhalt</translation>
    </message>
</context>
<context>
    <name>HistoryPanelController</name>
    <message>
        <source>Brimwell history</source>
        <translation>Brimwell-Verlauf</translation>
    </message>
    <message>
        <source>Resume Recording</source>
        <translation>Aufzeichnung fortsetzen</translation>
    </message>
    <message>
        <source>Pause Recording</source>
        <translation>Aufzeichnung pausieren</translation>
    </message>
</context>
<context>
    <name>HistorySettingsState</name>
    <message>
        <source>Never</source>
        <translation>Unbegrenzt</translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 Tag</translation>
    </message>
    <message>
        <source>1 week</source>
        <translation>1 Woche</translation>
    </message>
    <message>
        <source>1 month</source>
        <translation>1 Monat</translation>
    </message>
    <message>
        <source>3 months</source>
        <translation>3 Monate</translation>
    </message>
    <message>
        <source>1 year</source>
        <translation>1 Jahr</translation>
    </message>
    <message numerus="yes">
        <source>%n days</source>
        <translation>
            <numerusform>%n Tag</numerusform>
            <numerusform>%n Tage</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln clips</source>
        <translation>
            <numerusform>%Ln Eintrag</numerusform>
            <numerusform>%Ln Einträge</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
</context>
<context>
    <name>HistoryViewModel</name>
    <message>
        <source>Pinned</source>
        <translation>Angeheftet</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Neueste</translation>
    </message>
</context>
<context>
    <name>ImageOCR</name>
    <message>
        <source>Text recognition is unavailable: %1</source>
        <translation>Texterkennung ist nicht verfügbar: %1</translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation>Mehr zu dieser Einstellung</translation>
    </message>
</context>
<context>
    <name>MessageBoxDialogs</name>
    <message>
        <source>Brimwell</source>
        <translation>Brimwell</translation>
    </message>
    <message>
        <source>Could not open the clipboard history</source>
        <translation>Der Zwischenablage-Verlauf konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Clear clipboard history?</source>
        <translation>Zwischenablage-Verlauf leeren?</translation>
    </message>
    <message>
        <source>Pinned items are kept. This cannot be undone.</source>
        <translation>Angeheftete Einträge bleiben erhalten. Dies kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Clear Including Pinned</source>
        <translation>Auch Angeheftete leeren</translation>
    </message>
</context>
<context>
    <name>QuickLookController</name>
    <message>
        <source>Open in %1</source>
        <translation>In %1 öffnen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>RelativeTime</name>
    <message>
        <source>now</source>
        <translation>jetzt</translation>
    </message>
    <message numerus="yes">
        <source>%nm ago</source>
        <translation>
            <numerusform>vor %n Min.</numerusform>
            <numerusform>vor %n Min.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nh ago</source>
        <translation>
            <numerusform>vor %n Std.</numerusform>
            <numerusform>vor %n Std.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nd ago</source>
        <translation>
            <numerusform>vor %n Tag</numerusform>
            <numerusform>vor %n Tagen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SearchCapsule</name>
    <message>
        <source>Search clipboard</source>
        <translation>Zwischenablage durchsuchen</translation>
    </message>
</context>
<context>
    <name>SettingLabel</name>
    <message>
        <source>More about %1</source>
        <translation>Mehr zu „%1“</translation>
    </message>
</context>
<context>
    <name>SettingsAppChooser</name>
    <message>
        <source>Choose an App</source>
        <translation>Anwendung auswählen</translation>
    </message>
    <message>
        <source>Choose an app whose copies Brimwell should never save.</source>
        <translation>Wählen Sie eine Anwendung, deren Kopien Brimwell nie speichern soll.</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Search apps</source>
        <translation>Anwendungen durchsuchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
</context>
<context>
    <name>SettingsExcludedAppRow</name>
    <message>
        <source>%1, not installed</source>
        <translation>%1, nicht installiert</translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation>Nicht installiert</translation>
    </message>
    <message>
        <source>Stop ignoring this app</source>
        <translation>Diese Anwendung nicht mehr ignorieren</translation>
    </message>
</context>
<context>
    <name>SettingsGeneralTab</name>
    <message>
        <source>Open Brimwell</source>
        <translation>Brimwell öffnen</translation>
    </message>
    <message>
        <source>Press this shortcut in any app to open your clipboard history. Click the field and type a new shortcut to change it.</source>
        <translation>Dieses Tastenkürzel öffnet in jeder Anwendung den Zwischenablage-Verlauf. Zum Ändern in das Feld klicken und das neue Tastenkürzel drücken.</translation>
    </message>
    <message>
        <source>This desktop does not let apps set their own shortcut. Bind the command brimwell to a shortcut in your desktop&apos;s keyboard settings: it opens the history, and pressing the shortcut again closes it.</source>
        <translation>Diese Arbeitsumgebung erlaubt Anwendungen keine eigenen Tastenkürzel. Legen Sie in den Tastatureinstellungen der Arbeitsumgebung ein Tastenkürzel für den Befehl brimwell fest: Es öffnet den Verlauf, erneutes Drücken schließt ihn wieder.</translation>
    </message>
    <message>
        <source>Paste into the front app</source>
        <translation>In die aktive Anwendung einfügen</translation>
    </message>
    <message>
        <source>Choosing a clip pastes it straight into the app you were using. Turn this off to just copy the clip, then paste it yourself with Ctrl+V.</source>
        <translation>Ein gewählter Eintrag wird direkt in die zuletzt benutzte Anwendung eingefügt. Ist dies ausgeschaltet, wird der Eintrag nur kopiert, und Sie fügen ihn selbst mit Strg+V ein.</translation>
    </message>
    <message>
        <source>Permission to paste</source>
        <translation>Erlaubnis zum Einfügen</translation>
    </message>
    <message>
        <source>Some desktops have to allow Brimwell to press the paste keys for you. Until yours does, choosing a clip copies it and you paste with Ctrl+V.</source>
        <translation>Manche Arbeitsumgebungen müssen Brimwell erst erlauben, die Tasten zum Einfügen für Sie zu drücken. Bis dahin wird ein gewählter Eintrag nur kopiert, und Sie fügen ihn mit Strg+V ein.</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>Erlaubt</translation>
    </message>
    <message>
        <source>Allow Pasting…</source>
        <translation>Einfügen erlauben…</translation>
    </message>
    <message>
        <source>Always paste as plain text</source>
        <translation>Immer als reinen Text einfügen</translation>
    </message>
    <message>
        <source>Drops fonts, colours and links when pasting. To do this for one paste only, press Alt+Shift+Return instead of Return.</source>
        <translation>Entfernt beim Einfügen Schriften, Farben und Links. Nur für ein einzelnes Einfügen: Alt+Umschalt+Eingabe statt Eingabe drücken.</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>Bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Farbschema</translation>
    </message>
    <message>
        <source>System follows your desktop&apos;s light or dark setting.</source>
        <translation>„System“ folgt der hellen oder dunklen Einstellung der Arbeitsumgebung.</translation>
    </message>
    <message>
        <source>Accent colour</source>
        <translation>Akzentfarbe</translation>
    </message>
    <message>
        <source>Used for the selected clip and highlights. System uses your desktop&apos;s accent colour.</source>
        <translation>Für den ausgewählten Eintrag und Hervorhebungen. „System“ verwendet die Akzentfarbe der Arbeitsumgebung.</translation>
    </message>
    <message>
        <source>Brimwell checks for a new version when it opens and once a day, and tells you when one is out; it never installs anything itself. Every announcement is signed, so only genuine Brimwell releases are offered.</source>
        <translation>Brimwell sucht beim Start und einmal täglich nach einer neuen Version und meldet, wenn eine erschienen ist; installiert wird dabei nie etwas. Jede Ankündigung ist signiert, daher werden nur echte Brimwell-Versionen angeboten.</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Automatisch nach Updates suchen</translation>
    </message>
    <message>
        <source>Turn this off to check only when you choose Check for Updates.</source>
        <translation>Ist dies ausgeschaltet, wird nur gesucht, wenn Sie „Nach Updates suchen“ wählen.</translation>
    </message>
</context>
<context>
    <name>SettingsHistoryTab</name>
    <message>
        <source>Keep up to</source>
        <translation>Höchstens behalten</translation>
    </message>
    <message>
        <source>Once the history is full, the oldest clips are removed to make room. Pinned clips are never removed.</source>
        <translation>Ist der Verlauf voll, werden die ältesten Einträge entfernt, um Platz zu schaffen. Angeheftete Einträge werden nie entfernt.</translation>
    </message>
    <message>
        <source>Remove clips older than</source>
        <translation>Maximales Alter</translation>
    </message>
    <message>
        <source>Clips older than this are removed automatically. Pinned clips are never removed.</source>
        <translation>Ältere Einträge werden automatisch entfernt. Angeheftete Einträge werden nie entfernt.</translation>
    </message>
    <message>
        <source>Skip copies larger than</source>
        <translation>Kopien nicht speichern über</translation>
    </message>
    <message>
        <source>Very large copies are not saved, which keeps the history quick. Screenshots are usually well under 10 MB.</source>
        <translation>Sehr große Kopien werden nicht gespeichert, damit der Verlauf schnell bleibt. Bildschirmfotos sind meist deutlich kleiner als 10 MB.</translation>
    </message>
    <message>
        <source>Keep history after restart</source>
        <translation>Verlauf nach Neustart behalten</translation>
    </message>
    <message>
        <source>Your history is saved on this computer and comes back after you quit or restart. Turn this off to start with an empty history each time Brimwell opens. Pinned clips are always kept.</source>
        <translation>Der Verlauf wird auf diesem Computer gespeichert und ist nach dem Beenden oder einem Neustart wieder da. Ist dies ausgeschaltet, beginnt Brimwell bei jedem Start mit einem leeren Verlauf. Angeheftete Einträge bleiben immer erhalten.</translation>
    </message>
    <message>
        <source>Search text inside images</source>
        <translation>Text in Bildern durchsuchen</translation>
    </message>
    <message>
        <source>Reads the text in copied images, on this computer, so a search can find a screenshot by its words. Nothing is uploaded.</source>
        <translation>Erkennt den Text in kopierten Bildern direkt auf diesem Computer, damit die Suche ein Bildschirmfoto an seinen Wörtern findet. Es wird nichts hochgeladen.</translation>
    </message>
    <message>
        <source>Clear history</source>
        <translation>Verlauf leeren</translation>
    </message>
    <message>
        <source>Deletes saved clips. You can choose whether to keep pinned clips.</source>
        <translation>Löscht gespeicherte Einträge. Dabei lässt sich wählen, ob angeheftete Einträge erhalten bleiben.</translation>
    </message>
    <message>
        <source>Clear history…</source>
        <translation>Verlauf leeren…</translation>
    </message>
</context>
<context>
    <name>SettingsPrivacyTab</name>
    <message>
        <source>Ignore passwords and other private data</source>
        <translation>Passwörter und andere private Daten ignorieren</translation>
    </message>
    <message>
        <source>Password managers mark what they copy as concealed. Brimwell never saves those copies.</source>
        <translation>Passwortmanager kennzeichnen, was sie kopieren, als vertraulich. Brimwell speichert diese Kopien nie.</translation>
    </message>
    <message>
        <source>Ignored apps</source>
        <translation>Ignorierte Anwendungen</translation>
    </message>
    <message>
        <source>Copies made while one of these apps is in front are never saved.</source>
        <translation>Was kopiert wird, während eine dieser Anwendungen aktiv ist, wird nie gespeichert.</translation>
    </message>
    <message>
        <source>This desktop does not tell Brimwell which app is in front, so ignored apps cannot be recognised here.</source>
        <translation>Diese Arbeitsumgebung teilt Brimwell nicht mit, welche Anwendung aktiv ist, daher können ignorierte Anwendungen hier nicht erkannt werden.</translation>
    </message>
    <message>
        <source>Add app</source>
        <translation>Anwendung hinzufügen</translation>
    </message>
    <message>
        <source>Choose another app…</source>
        <translation>Andere Anwendung auswählen…</translation>
    </message>
</context>
<context>
    <name>SettingsSyncTab</name>
    <message>
        <source>Sync text clips between your computers</source>
        <translation>Text-Einträge zwischen Computern abgleichen</translation>
    </message>
    <message>
        <source>Keeps text, rich text and links in step on every computer that syncs the chosen folder, such as a Syncthing, Nextcloud or Dropbox folder. Images and files stay on each computer, and Brimwell itself sends nothing to a server.</source>
        <translation>Hält Text, formatierten Text und Links auf allen Computern auf dem gleichen Stand, die den gewählten Ordner synchronisieren, etwa einen Syncthing-, Nextcloud- oder Dropbox-Ordner. Bilder und Dateien bleiben auf dem jeweiligen Computer, und Brimwell selbst sendet nichts an einen Server.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>SettingsTab</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Abgleich</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Datenschutz</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Brimwell Settings</source>
        <translation>Brimwell-Einstellungen</translation>
    </message>
    <message>
        <source>Settings sections</source>
        <translation>Einstellungsbereiche</translation>
    </message>
</context>
<context>
    <name>ShelfEmptyState</name>
    <message>
        <source>No matches</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>Nothing pinned yet</source>
        <translation>Noch nichts angeheftet</translation>
    </message>
    <message>
        <source>Copy anything and it appears here.</source>
        <translation>Alles, was Sie kopieren, erscheint hier.</translation>
    </message>
    <message>
        <source>Copy anything and it appears here. Open Brimwell with %1.</source>
        <translation>Alles, was Sie kopieren, erscheint hier. Brimwell öffnet sich mit %1.</translation>
    </message>
    <message>
        <source>Nothing copied yet</source>
        <translation>Noch nichts kopiert</translation>
    </message>
</context>
<context>
    <name>ShelfRow</name>
    <message>
        <source>Clips</source>
        <translation>Einträge</translation>
    </message>
</context>
<context>
    <name>ShortcutRecorder</name>
    <message>
        <source>Shortcut</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Type the new shortcut</source>
        <translation>Neues Tastenkürzel drücken</translation>
    </message>
    <message>
        <source>Click to record a shortcut</source>
        <translation>Klicken, um ein Tastenkürzel aufzunehmen</translation>
    </message>
    <message>
        <source>Clear the shortcut</source>
        <translation>Tastenkürzel entfernen</translation>
    </message>
    <message>
        <source>Use Ctrl, Alt or Super in the shortcut</source>
        <translation>Das Tastenkürzel muss Strg, Alt oder Super enthalten</translation>
    </message>
    <message>
        <source>The shortcut could not be saved: %1</source>
        <translation>Das Tastenkürzel konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>%1 is taken by another app</source>
        <translation>%1 wird bereits von einer anderen Anwendung verwendet</translation>
    </message>
    <message>
        <source>The shortcut works until Brimwell quits, but could not be saved: %1</source>
        <translation>Das Tastenkürzel gilt bis zum Beenden von Brimwell, konnte aber nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>SourceAppCatalog</name>
    <message>
        <source>Unknown app</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>StackBar</name>
    <message>
        <source>Stack</source>
        <translation>Stapel</translation>
    </message>
    <message>
        <source>Paste stack</source>
        <translation>Einfügestapel</translation>
    </message>
    <message>
        <source>Paste All</source>
        <translation>Alle einfügen</translation>
    </message>
    <message>
        <source>Paste every clip in the stack, in order (Shift+Return)</source>
        <translation>Alle Einträge des Stapels der Reihe nach einfügen (Umschalt+Eingabe)</translation>
    </message>
    <message>
        <source>Clear the paste stack</source>
        <translation>Einfügestapel leeren</translation>
    </message>
</context>
<context>
    <name>StackChip</name>
    <message>
        <source>%1. %2</source>
        <comment>place in the paste stack, clip title</comment>
        <translation>%1. %2</translation>
    </message>
    <message>
        <source>Take out of the stack</source>
        <translation>Vom Stapel nehmen</translation>
    </message>
</context>
<context>
    <name>StatusItemController</name>
    <message>
        <source>Show Clipboard History</source>
        <translation>Zwischenablage-Verlauf anzeigen</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen…</translation>
    </message>
    <message>
        <source>Pause Recording</source>
        <translation>Aufzeichnung pausieren</translation>
    </message>
    <message>
        <source>Clear History…</source>
        <translation>Verlauf leeren…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen…</translation>
    </message>
    <message>
        <source>Quit Brimwell</source>
        <translation>Brimwell beenden</translation>
    </message>
    <message>
        <source>Brimwell</source>
        <translation>Brimwell</translation>
    </message>
    <message>
        <source>Resume Recording</source>
        <translation>Aufzeichnung fortsetzen</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Auf %1 aktualisieren…</translation>
    </message>
    <message>
        <source>Brimwell: %1</source>
        <translation>Brimwell: %1</translation>
    </message>
</context>
<context>
    <name>SyncController</name>
    <message>
        <source>No folder chosen</source>
        <translation>Kein Ordner gewählt</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Choose a folder your computers share</source>
        <translation>Gemeinsamen Ordner wählen</translation>
    </message>
    <message>
        <source>Folder not used: %1</source>
        <translation>Ordner nicht verwendet: %1</translation>
    </message>
    <message>
        <source>1 other computer</source>
        <translation>1 anderer Computer</translation>
    </message>
    <message numerus="yes">
        <source>%n other computers</source>
        <translation>
            <numerusform>%n anderer Computer</numerusform>
            <numerusform>%n andere Computer</numerusform>
        </translation>
    </message>
    <message>
        <source>synced %1</source>
        <translation>Abgleich: %1</translation>
    </message>
    <message>
        <source>starting…</source>
        <translation>startet…</translation>
    </message>
    <message>
        <source>a link, which is not followed</source>
        <translation>eine Verknüpfung, der nicht gefolgt wird</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>kein Ordner</translation>
    </message>
    <message>
        <source>other users can write to it</source>
        <translation>andere Benutzer können hineinschreiben</translation>
    </message>
    <message>
        <source>it was replaced while it was checked</source>
        <translation>er wurde während der Prüfung ersetzt</translation>
    </message>
</context>
<context>
    <name>SyncSettingsState</name>
    <message>
        <source>Choose…</source>
        <translation>Auswählen…</translation>
    </message>
    <message>
        <source>Change…</source>
        <translation>Ändern…</translation>
    </message>
    <message>
        <source>Choose the folder to sync through</source>
        <translation>Ordner für den Abgleich auswählen</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Software Update</source>
        <translation>Software-Update</translation>
    </message>
    <message>
        <source>You&apos;re up to date!</source>
        <translation>Alles ist auf dem neuesten Stand!</translation>
    </message>
    <message>
        <source>Brimwell %1 is currently the newest version available.</source>
        <translation>Brimwell %1 ist die neueste verfügbare Version.</translation>
    </message>
    <message>
        <source>Brimwell could not check for updates.</source>
        <translation>Brimwell konnte nicht nach Updates suchen.</translation>
    </message>
    <message>
        <source>Brimwell %1 is available</source>
        <translation>Brimwell %1 ist verfügbar</translation>
    </message>
    <message>
        <source>Download it from its page and install it as you installed Brimwell, or update it with your package manager.</source>
        <translation>Laden Sie die neue Version von ihrer Seite herunter und installieren Sie sie so, wie Sie Brimwell installiert haben, oder aktualisieren Sie mit Ihrer Paketverwaltung.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
</context>
<context>
    <name>WelcomeController</name>
    <message>
        <source>Brimwell</source>
        <translation>Brimwell</translation>
    </message>
    <message>
        <source>Everything you copy, one shelf away.</source>
        <translation>Alles Kopierte, nur einen Griff entfernt.</translation>
    </message>
    <message>
        <source>Run brimwell anywhere</source>
        <translation>Überall brimwell ausführen</translation>
    </message>
    <message>
        <source>Your clipboard history opens as a shelf of cards. Set a shortcut for it in Settings.</source>
        <translation>Der Zwischenablage-Verlauf öffnet sich als Leiste mit Karten. Ein Tastenkürzel dafür lässt sich in den Einstellungen festlegen.</translation>
    </message>
    <message>
        <source>Press %1 anywhere</source>
        <translation>Überall %1 drücken</translation>
    </message>
    <message>
        <source>Your clipboard history opens as a shelf of cards.</source>
        <translation>Der Zwischenablage-Verlauf öffnet sich als Leiste mit Karten.</translation>
    </message>
    <message>
        <source>Lives in the system tray</source>
        <translation>Wohnt in der Systemleiste</translation>
    </message>
    <message>
        <source>Click the paperclip icon any time. Nothing in the task bar.</source>
        <translation>Jederzeit auf das Büroklammer-Symbol klicken. Kein Eintrag in der Taskleiste.</translation>
    </message>
    <message>
        <source>Runs without a tray icon</source>
        <translation>Läuft ohne Symbol in der Systemleiste</translation>
    </message>
    <message>
        <source>This desktop shows no system tray: the shortcut or running brimwell opens the history. Nothing in the task bar.</source>
        <translation>Diese Arbeitsumgebung hat keine Systemleiste: Das Tastenkürzel oder der Befehl brimwell öffnet den Verlauf. Kein Eintrag in der Taskleiste.</translation>
    </message>
    <message>
        <source>Pastes exactly what you copied</source>
        <translation>Fügt genau das ein, was Sie kopiert haben</translation>
    </message>
    <message>
        <source>Text, images, files and app objects come back as they were.</source>
        <translation>Text, Bilder, Dateien und Anwendungsobjekte kommen so zurück, wie sie waren.</translation>
    </message>
    <message>
        <source>Enable auto-paste</source>
        <translation>Automatisches Einfügen aktivieren</translation>
    </message>
    <message>
        <source>Brimwell presses Ctrl+V for you in the app you came from; this desktop needs no permission for it. Without auto-paste, choosing a card copies it for you to paste.</source>
        <translation>Brimwell drückt für Sie Strg+V in der Anwendung, aus der Sie kommen; diese Arbeitsumgebung braucht dafür keine Erlaubnis. Ohne automatisches Einfügen wird eine gewählte Karte nur kopiert, und Sie fügen sie selbst ein.</translation>
    </message>
    <message>
        <source>Needs your permission to type, so Brimwell can press Ctrl+V for you. Without it, choosing a card copies it for you to paste.</source>
        <translation>Braucht Ihre Erlaubnis für Tastatureingaben, damit Brimwell für Sie Strg+V drücken kann. Ohne sie wird eine gewählte Karte nur kopiert, und Sie fügen sie selbst ein.</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Nicht jetzt</translation>
    </message>
</context>
</TS>
