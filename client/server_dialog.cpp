// The host runtime's dialog base.
#include "client/server_dialog.h"

#include "client/client.h"
#include "platform/presenter.h"

// Asks for the client on each call, so a client set after construction still supplies the owner.
int TServerDialog::ShowModal() {
  tarsel::IClient* client = Client();
  OwnerWindow = client ? client->GetParentWindowHandle() : nullptr;
  return platform::CurrentPresenter().ShowModal(*this);
}
