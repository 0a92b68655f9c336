# The permission dialogs of the personnel tab over a real SQLite database.
tavrel_add_dialog_test(test_permission_dialogs)
