#pragma once
// The editor's mouse rules for the drop mode, and its drop handler.
class Context;
class MainHost;

// Installs the drop handler and the mouse rules on main's editor. Call
// once, when the main window's controls exist. Handlers that others already
// set on the same SrcBox events keep running first.
void InstallEditorMouseAndDrop(Context &ctx, MainHost &main);
