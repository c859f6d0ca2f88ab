# Which tests the Windows build runs under Wine. test_<name>_windows.cpp runs there (and only
# there), test_<name>_posix.cpp everywhere else; of the other tests, those named here run on
# Windows too, every other one on Linux only. Entries are <area>/<test>; each must name a test
# file without a platform in its name (the build stops otherwise). An area's helpers
# (support_*.cpp) follow the same file-name rule.
set(TARVIK_WINDOWS_TESTS
  # The display's messages and the configuration file: pure code on Qt Core.
  protocol/test_diagnostics protocol/test_field_check protocol/test_save_form
  protocol/test_settings_block
  keptconfig/test_config_file
  # The history of what each display held, in %LOCALAPPDATA% on Windows.
  history/test_history_names history/test_history_store
  # The languages' tables and the translator: the window's texts are the same on both systems.
  i18n/test_tables i18n/test_translator
  # config.ini's folder trees, its in-place rewrite and the replace steps, which the Windows
  # writer shares. The other config tests make owners, modes and links the POSIX way or expect
  # Linux line ends; test_file_access_windows holds their Windows counterparts.
  config/test_folder_trees config/test_in_place_write config/test_replace_steps
  # The window's tables, the window against a slow listing, its configuration files, its
  # mark on "Save settings" and its group boxes painted in bands.
  app/test_window_tables app/test_slow_listing app/test_config_files app/test_held_mark
  app/test_banded_group_box
  # What the HID listing makes of one interface. The other link tests wait on descriptors.
  link/test_hid_interface_facts)

# Widget tests get the offscreen platform; these need the faces the system offers, so they run
# with the windows platform on the prefix's X server.
set(TARVIK_WINDOWS_ON_SCREEN_TESTS app/test_design_fonts_windows)
