#pragma once
// Presets the operation records from the analysed selection, before the main window shows them.
namespace stampwise {

class TData;

// Analyses data.Shell (SelectionError passes through, nothing preset) and writes data.Files,
// data.Folders and data.Run.Changed from it; uses data.Current for the snapshots.
void PresetFromSelection(TData& data);

}  // namespace stampwise
